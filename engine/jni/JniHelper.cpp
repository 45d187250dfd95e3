// JNI support: VM, class loader, thread attachment, method lookup and string conversion.
#include "engine/jni/JniHelper.h"

#include "engine/base/Log.h"
#include "engine/base/TextCodec.h"

#include <atomic>
#include <mutex>

namespace ke {

namespace {

// Lets native threads call Java: it keeps one VM pointer and one class loader for the process,
// gives the calling thread its own JNIEnv, and looks up classes and methods through them.
// setJavaVM() comes first, because getEnv() returns nullptr until a VM is stored.
// setClassLoaderFrom() then picks the loader that findClass() tries before plain FindClass.
// lookUp() joins getEnv() and findClass() and leaves the caller a local class reference to
// release. The VM pointer is atomic, while the loader and its method ID change together under one
// mutex.
std::atomic<JavaVM*> g_vm{nullptr};

// The application class loader (global reference) and its loadClass method, guarded by g_loaderMutex
// while they are replaced; lookups copy them under the lock.
std::mutex g_loaderMutex;
jobject g_classLoader = nullptr;
jmethodID g_loadClass = nullptr;

// Detaches a thread that getEnv() attached, when the thread ends. Threads the VM started (or attached
// by someone else) are left alone.
struct ThreadAttachment {
    bool attached = false;
    ~ThreadAttachment()
    {
        // The VM may have been forgotten before this thread ends, so the pointer is read again
        // here rather than kept from the time of attaching.
        JavaVM* vm = g_vm.load();
        if (attached && vm) {
            vm->DetachCurrentThread();
        }
    }
};
// One flag per thread, so the destructor runs on the very thread to be detached;
// DetachCurrentThread can act on no other.
thread_local ThreadAttachment t_attachment;

void logLine(const char* text, const char* detail)
{
    // A null detail becomes two empty strings, since passing null to %s is undefined; the line
    // then ends right after the text.
    Log::warning("jni: %s%s%s", text, detail ? " " : "", detail ? detail : "");
}

void dropClassLoader(JNIEnv* env)
{
    std::lock_guard<std::mutex> lock(g_loaderMutex);
    // A global reference can only be deleted through a JNIEnv. The pointers are cleared either
    // way, which sends findClass() straight to FindClass.
    if (g_classLoader && env) {
        env->DeleteGlobalRef(g_classLoader);
    }
    g_classLoader = nullptr;
    g_loadClass = nullptr;
}

// Stores `loader` (a local reference, deleted here) as the application class loader.
bool keepClassLoader(JNIEnv* env, jobject loader)
{
    if (!loader) {
        return false;
    }
    jclass loaderClass = env->FindClass("java/lang/ClassLoader");
    jmethodID loadClass = nullptr;
    if (loaderClass) {
        loadClass = env->GetMethodID(loaderClass, "loadClass", "(Ljava/lang/String;)Ljava/lang/Class;");
        env->DeleteLocalRef(loaderClass);
    }
    JniHelper::clearException(env, "ClassLoader.loadClass lookup");
    if (!loadClass) {
        env->DeleteLocalRef(loader);
        return false;
    }
    // Must run before the lock below: dropClassLoader() takes the same non-recursive mutex and
    // would deadlock. Between the two locks another thread's findClass() sees no loader and uses
    // FindClass.
    dropClassLoader(env);
    std::lock_guard<std::mutex> lock(g_loaderMutex);
    // A local reference is valid only on this thread and for a limited time; the global one lets
    // findClass() use the loader from other threads.
    g_classLoader = env->NewGlobalRef(loader);
    g_loadClass = loadClass;
    env->DeleteLocalRef(loader);
    return g_classLoader != nullptr;
}

// Performs Thread.currentThread().getContextClassLoader() through JNI. The result is a local
// reference that keepClassLoader() deletes, or nullptr when a step yields nothing.
jobject contextClassLoader(JNIEnv* env)
{
    jobject loader = nullptr;
    jclass threadClass = env->FindClass("java/lang/Thread");
    if (threadClass) {
        jmethodID current = env->GetStaticMethodID(threadClass, "currentThread", "()Ljava/lang/Thread;");
        jmethodID getLoader = env->GetMethodID(threadClass, "getContextClassLoader", "()Ljava/lang/ClassLoader;");
        if (current && getLoader) {
            jobject thread = env->CallStaticObjectMethod(threadClass, current);
            if (thread) {
                loader = env->CallObjectMethod(thread, getLoader);
                env->DeleteLocalRef(thread);
            }
        }
        env->DeleteLocalRef(threadClass);
    }
    JniHelper::clearException(env, "context class loader");
    return loader;
}

// The env stored in `info` belongs to the calling thread, so use and release `info` on that
// thread. The reset at the start leaves all fields null on failure, but it also overwrites a class
// reference held from an earlier lookup without deleting it: release `info` before using it again.
bool lookUp(JniMethodInfo& info, const char* classPath, const char* methodName, const char* signature,
            bool isStatic)
{
    info = JniMethodInfo{};
    JNIEnv* env = JniHelper::getEnv();
    if (!env) {
        return false;
    }
    jclass classID = JniHelper::findClass(env, classPath);
    if (!classID) {
        return false;
    }
    jmethodID methodID = isStatic ? env->GetStaticMethodID(classID, methodName, signature)
                                  : env->GetMethodID(classID, methodName, signature);
    // A missing method raises NoSuchMethodError: clear it quietly, the caller skips the call.
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
    }
    if (!methodID) {
        env->DeleteLocalRef(classID);
        return false;
    }
    info.env = env;
    info.classID = classID;
    info.methodID = methodID;
    return true;
}

} // namespace

void JniMethodInfo::release()
{
    if (env && classID) {
        env->DeleteLocalRef(classID);
    }
    // The null classID is what turns a second release() into a no-op; env keeps its value.
    classID = nullptr;
    methodID = nullptr;
}

void JniHelper::setJavaVM(JavaVM* vm)
{
    if (!vm) {
        // Has to come before the store: getEnv() needs the old VM to supply the JNIEnv that
        // deletes the global reference.
        dropClassLoader(getEnv());
    }
    g_vm.store(vm);
}

JavaVM* JniHelper::getJavaVM() { return g_vm.load(); }

bool JniHelper::setClassLoaderFrom(JNIEnv* env, const char* anchorClassPath)
{
    if (!env) {
        return false;
    }
    jclass anchor = env->FindClass(anchorClassPath);
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
    }
    if (anchor) {
        jclass classClass = env->FindClass("java/lang/Class");
        jmethodID getClassLoader =
            classClass ? env->GetMethodID(classClass, "getClassLoader", "()Ljava/lang/ClassLoader;") : nullptr;
        jobject loader = getClassLoader ? env->CallObjectMethod(anchor, getClassLoader) : nullptr;
        clearException(env, "Class.getClassLoader");
        if (classClass) {
            env->DeleteLocalRef(classClass);
        }
        env->DeleteLocalRef(anchor);
        // getClassLoader() returns null for classes of the boot loader, such as java/lang/String.
        // keepClassLoader() then returns false and the context class loader gets its turn below.
        if (keepClassLoader(env, loader)) {
            return true;
        }
    } else {
        logLine("anchor class not found, using the context class loader:", anchorClassPath);
    }
    return keepClassLoader(env, contextClassLoader(env));
}

JNIEnv* JniHelper::getEnv()
{
    JavaVM* vm = g_vm.load();
    if (!vm) {
        return nullptr;
    }
    void* env = nullptr;
    // JNI_OK means the thread is already known and its env is returned as is. JNI_EDETACHED leads
    // to attaching. Another status, such as an unsupported JNI version, would not be cured by
    // attaching, so it ends the call.
    const jint status = vm->GetEnv(&env, JNI_VERSION_1_6);
    if (status == JNI_OK) {
        return static_cast<JNIEnv*>(env);
    }
    if (status != JNI_EDETACHED) {
        logLine("GetEnv failed", nullptr);
        return nullptr;
    }
    JavaVMAttachArgs args{JNI_VERSION_1_6, const_cast<char*>("kelvane-native"), nullptr};
    if (vm->AttachCurrentThread(&env, &args) != JNI_OK) {
        logLine("could not attach the thread to the VM", nullptr);
        return nullptr;
    }
    // Reached only when this call did the attaching. Later calls on the thread get JNI_OK above,
    // and threads attached elsewhere never set the flag, so they are not detached here.
    t_attachment.attached = true;
    return static_cast<JNIEnv*>(env);
}

jclass JniHelper::findClass(JNIEnv* env, const char* classPath)
{
    if (!env || !classPath) {
        return nullptr;
    }
    jobject loader = nullptr;
    jmethodID loadClass = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_loaderMutex);
        if (g_classLoader) {
            // The local reference is made under the lock, so the loader stays alive for this call
            // even if another thread drops the global reference straight afterwards. The Java call
            // itself runs without the lock, because loading a class can run Java code.
            loader = env->NewLocalRef(g_classLoader);
            loadClass = g_loadClass;
        }
    }
    jclass found = nullptr;
    if (loader) {
        // ClassLoader.loadClass wants the binary name: dots instead of slashes.
        std::string binaryName(classPath);
        for (char& c : binaryName) {
            if (c == '/') {
                c = '.';
            }
        }
        jstring name = newString(env, binaryName);
        found = static_cast<jclass>(env->CallObjectMethod(loader, loadClass, name));
        // A class the loader does not know raises ClassNotFoundException. It is cleared without a
        // log line because FindClass still gets a try.
        if (env->ExceptionCheck()) {
            env->ExceptionClear();
            found = nullptr;
        }
        env->DeleteLocalRef(name);
        env->DeleteLocalRef(loader);
        if (found) {
            return found;
        }
    }
    // Reached when no loader is stored or the loader did not find the class. FindClass takes the
    // form with slashes, hence classPath and not binaryName.
    found = env->FindClass(classPath);
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
        found = nullptr;
    }
    return found;
}

bool JniHelper::getStaticMethodInfo(JniMethodInfo& info, const char* classPath, const char* methodName,
                                    const char* signature)
{
    return lookUp(info, classPath, methodName, signature, true);
}

bool JniHelper::getMethodInfo(JniMethodInfo& info, const char* classPath, const char* methodName,
                              const char* signature)
{
    return lookUp(info, classPath, methodName, signature, false);
}

jstring JniHelper::newString(JNIEnv* env, const std::string& text)
{
    // NewStringUTF expects "modified UTF-8", which differs from UTF-8 outside the BMP and for NUL.
    const std::u16string units = TextCodec::utf8ToUtf16(text);
    // The length counts UTF-16 units, so a character outside the BMP counts as two. Because it is
    // passed explicitly, a NUL inside the text does not end the string.
    return env->NewString(reinterpret_cast<const jchar*>(units.data()), static_cast<jsize>(units.size()));
}

std::string JniHelper::toStdString(JNIEnv* env, jstring text)
{
    if (!env || !text) {
        return {};
    }
    const jsize length = env->GetStringLength(text);
    std::u16string units(static_cast<size_t>(length), u'\0');
    // Copies into our own buffer, so there are no borrowed characters to give back to the VM, as
    // GetStringChars would require.
    env->GetStringRegion(text, 0, length, reinterpret_cast<jchar*>(units.data()));
    if (clearException(env, "GetStringRegion")) {
        return {};
    }
    return TextCodec::utf16ToUtf8(units);
}

bool JniHelper::clearException(JNIEnv* env, const char* what)
{
    if (!env || !env->ExceptionCheck()) {
        return false;
    }
    logLine("Java exception in", what);
    // Prints the pending exception with its stack trace, so it must come before the clear.
    env->ExceptionDescribe();
    env->ExceptionClear();
    return true;
}

} // namespace ke
