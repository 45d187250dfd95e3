// The Java host over JNI.
#include "host/jni/JniHost.h"

#include "engine/jni/JniHelper.h"

using ke::JniHelper;
using ke::JniMethodInfo;

namespace {

// Carries out the host calls through JNI, with three helpers that cover static void methods,
// static string getters and instance methods of the singleton. Each looks the method up by class,
// name and signature, calls it, clears a Java exception and then releases its references. Nothing
// is cached between calls, so the singleton is fetched anew for each instance call.
constexpr const char* kSingletonSignature = "()Lcn/tarvex/game/kelvanehd/Kelvane;";

// A static void method taking `count` (0, 1 or 2) 32-bit integers.
void callStaticInts(const char* classPath, const char* method, const char* signature, int count, jint a = 0,
                    jint b = 0)
{
    JniMethodInfo info;
    if (!JniHelper::getStaticMethodInfo(info, classPath, method, signature)) {
        return;
    }
    // The variadic JNI call does not check its arguments, so `count` must agree with the
    // parameters in `signature`: "(II)V" goes with 2, "()V" with 0.
    switch (count) {
    case 0:
        info.env->CallStaticVoidMethod(info.classID, info.methodID);
        break;
    case 1:
        info.env->CallStaticVoidMethod(info.classID, info.methodID, a);
        break;
    default:
        info.env->CallStaticVoidMethod(info.classID, info.methodID, a, b);
        break;
    }
    // A Java exception stays pending after the call returns, and most JNI functions must not be
    // used until it is cleared.
    JniHelper::clearException(info.env, method);
    info.release();
}

std::string callStaticString(const char* method)
{
    JniMethodInfo info;
    if (!JniHelper::getStaticMethodInfo(info, JniHost::kMainClass, method, "()Ljava/lang/String;")) {
        return {};
    }
    auto text = static_cast<jstring>(info.env->CallStaticObjectMethod(info.classID, info.methodID));
    std::string result;
    // The text is converted only when nothing was thrown and Java returned a string, so a null
    // result reads as "".
    if (!JniHelper::clearException(info.env, method) && text) {
        result = JniHelper::toStdString(info.env, text);
    }
    if (text) {
        info.env->DeleteLocalRef(text);
    }
    info.release();
    return result;
}

// Calls the instance method `method` on the host singleton; `report` is passed when not null.
void callOnSingleton(const char* method, const char* signature, const std::string* report)
{
    JniMethodInfo getInstance;
    if (!JniHelper::getStaticMethodInfo(getInstance, JniHost::kMainClass, "getInstance", kSingletonSignature)) {
        return;
    }
    JNIEnv* env = getInstance.env;
    jobject singleton = env->CallStaticObjectMethod(getInstance.classID, getInstance.methodID);
    // The returned reference means nothing after an exception, so it is dropped and the call ends
    // as if there were no singleton.
    if (JniHelper::clearException(env, "getInstance")) {
        singleton = nullptr;
    }
    getInstance.release();
    if (!singleton) {
        return;
    }
    // `report` and `signature` must match: a report goes with one String parameter, nullptr with
    // none.
    jstring text = report ? JniHelper::newString(env, *report) : nullptr;
    JniMethodInfo info;
    if (JniHelper::getMethodInfo(info, JniHost::kMainClass, method, signature)) {
        if (report) {
            env->CallVoidMethod(singleton, info.methodID, text);
        } else {
            env->CallVoidMethod(singleton, info.methodID);
        }
        JniHelper::clearException(env, method);
        info.release();
    }
    // Reached also when the method lookup failed, so the string and the singleton reference are
    // released on that path too.
    if (text) {
        env->DeleteLocalRef(text);
    }
    env->DeleteLocalRef(singleton);
}

} // namespace

void JniHost::showShare(int origin) { callStaticInts(kMainClass, "showShare", "(I)V", 1, origin); }

void JniHost::doRanking(int score, int board) { callStaticInts(kMainClass, "doRanking", "(II)V", 2, score, board); }

void JniHost::doOpenUrl(int page) { callStaticInts(kMainClass, "doOpenUrl", "(I)V", 1, page); }

void JniHost::doReactive(int code) { callStaticInts(kMainClass, "doReactive", "(I)V", 1, code); }

// Same method name and signature as doReactive; only the class differs.
void JniHost::transDoReactive(int code) { callStaticInts(kTransClass, "doReactive", "(I)V", 1, code); }

void JniHost::umStatistics(int event) { callStaticInts(kMainClass, "UMStatistics", "(I)V", 1, event); }

void JniHost::resultInfo(const std::string& report)
{
    callOnSingleton("resultInfo", "(Ljava/lang/String;)V", &report);
}

void JniHost::toQuitGame() { callOnSingleton("toQuitGame", "()V", nullptr); }

void JniHost::doOpenMark() { callStaticInts(kMainClass, "doOpenMark", "()V", 0); }

std::string JniHost::getAPPKEY() { return callStaticString("getAPPKEY"); }

std::string JniHost::getUDID() { return callStaticString("getUDID"); }

int JniHost::getGooglePay()
{
    JniMethodInfo info;
    if (!JniHelper::getStaticMethodInfo(info, kMainClass, "getGooglePay", "()I")) {
        return 0;
    }
    jint value = info.env->CallStaticIntMethod(info.classID, info.methodID);
    // The value is undefined after an exception, so it is replaced by 0, the same answer as for a
    // missing method.
    if (JniHelper::clearException(info.env, "getGooglePay")) {
        value = 0;
    }
    info.release();
    return value;
}
