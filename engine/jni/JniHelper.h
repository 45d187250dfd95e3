// JNI support: the Java VM, the application's class loader, thread attachment and method lookup.
#pragma once

#include <jni.h>

#include <string>

namespace ke {

/** A looked-up Java method. The caller owns `classID` (a local reference): call release() when done. */
struct JniMethodInfo {
    JNIEnv* env = nullptr;
    jclass classID = nullptr;
    jmethodID methodID = nullptr;

    /** Deletes the local class reference (safe to call twice). */
    void release();
};

/**
 * Process-wide JNI access. The VM is set once from JNI_OnLoad. Application classes are found through
 * the class loader of an anchor class remembered at load time: a thread started by native code only
 * sees the system class loader, which does not know the application's classes.
 * Every function may be called from any thread; a thread the VM does not know is attached on first
 * use and detached when it ends.
 */
class JniHelper final {
public:
    JniHelper() = delete;

    /** Remembers the VM. Called from JNI_OnLoad; nullptr forgets it (and the class loader). */
    static void setJavaVM(JavaVM* vm);
    static JavaVM* getJavaVM();

    /**
     * Remembers the class loader of `anchorClassPath` ("a/b/C"), looked up with `env` (in JNI_OnLoad the
     * lookup uses the loader of the class that loads the library). Falls back to the calling thread's
     * context class loader. Returns false when neither is available (lookups then use FindClass).
     */
    static bool setClassLoaderFrom(JNIEnv* env, const char* anchorClassPath);

    /** The calling thread's environment, attaching the thread when needed; nullptr without a VM. */
    static JNIEnv* getEnv();

    /** A local reference to the class "a/b/C", or nullptr (no pending exception is left behind). */
    static jclass findClass(JNIEnv* env, const char* classPath);

    /** Looks up a static method; false (nothing to release) when the class or method is missing. */
    static bool getStaticMethodInfo(JniMethodInfo& info, const char* classPath, const char* methodName,
                                    const char* signature);

    /** Looks up an instance method; false (nothing to release) when the class or method is missing. */
    static bool getMethodInfo(JniMethodInfo& info, const char* classPath, const char* methodName,
                              const char* signature);

    /** A new local Java string holding `text` (UTF-8, converted exactly, also outside the BMP). */
    static jstring newString(JNIEnv* env, const std::string& text);

    /** The UTF-8 text of a Java string ("" for null). Does not delete the reference. */
    static std::string toStdString(JNIEnv* env, jstring text);

    /**
     * Clears a pending Java exception after a call, logging `what` with it. Returns true when there
     * was one. A thrown exception must never reach the next JNI call.
     */
    static bool clearException(JNIEnv* env, const char* what);
};

} // namespace ke
