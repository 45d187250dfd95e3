// The native methods of the host class "cn/tarvex/game/kelvanehd/Kelvane", exported under their JNI
// names, and the library's load hook: the entry of the bridge library, beside the desktop main.
#include "engine/base/Log.h"
#include "engine/jni/JniHelper.h"
#include "app/KelvaneMain.h"
#include "host/HostEntry.h"
#include "host/MyShare.h"
#include "host/jni/JniHost.h"

#include <atomic>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#define KELVANE_NATIVE(name) JNIEXPORT void JNICALL Java_cn_tarvex_game_kelvanehd_Kelvane_##name

extern "C" {

JNIEXPORT jint JNI_OnLoad(JavaVM* vm, void*)
{
    ke::JniHelper::setJavaVM(vm);
    // Inside JNI_OnLoad, class lookups use the loader of the class that loads this library: keep it,
    // so that threads started here can find the host classes too.
    if (JNIEnv* env = ke::JniHelper::getEnv()) {
        ke::JniHelper::setClassLoaderFrom(env, JniHost::kMainClass);
    }
    return JNI_VERSION_1_6;
}

JNIEXPORT void JNI_OnUnload(JavaVM*, void*) { ke::JniHelper::setJavaVM(nullptr); }

KELVANE_NATIVE(netWorkState)(JNIEnv*, jobject, jint state) { HostEntry::netWorkState(state); }
KELVANE_NATIVE(netWorkStateDL)(JNIEnv*, jobject, jint state) { HostEntry::netWorkStateDL(state); }
KELVANE_NATIVE(netWorkStaters)(JNIEnv*, jobject, jint state) { HostEntry::netWorkStaters(state); }
KELVANE_NATIVE(netWorkStateZS)(JNIEnv*, jobject, jint state) { HostEntry::netWorkStateZS(state); }
KELVANE_NATIVE(buyFuhuo)(JNIEnv*, jobject) { HostEntry::buyFuhuo(); }
KELVANE_NATIVE(buyDaoju)(JNIEnv*, jobject, jint index) { HostEntry::buyDaoju(index); }
KELVANE_NATIVE(videoFinish)(JNIEnv*, jobject) { HostEntry::videoFinish(); }
KELVANE_NATIVE(loadFail)(JNIEnv*, jobject) { HostEntry::loadFail(); }
KELVANE_NATIVE(restartGameAfterShare)(JNIEnv*, jobject) { HostEntry::restartGameAfterShare(); }
KELVANE_NATIVE(SavePicGameScene)(JNIEnv*, jobject) { HostEntry::SavePicGameScene(); }
KELVANE_NATIVE(SavePicLevelScene)(JNIEnv*, jobject) { HostEntry::SavePicLevelScene(); }
KELVANE_NATIVE(SavePicSaveDataScene)(JNIEnv*, jobject) { HostEntry::SavePicSaveDataScene(); }
KELVANE_NATIVE(SavePicStartScene)(JNIEnv*, jobject) { HostEntry::SavePicStartScene(); }
KELVANE_NATIVE(ShowAd)(JNIEnv*, jobject) { HostEntry::ShowAd(); }
KELVANE_NATIVE(quitGame)(JNIEnv*, jobject) { HostEntry::quitGame(); }

/**
 * static native int runCore(String[] args): runs the whole core on the calling Java thread with the
 * options and scripts of the `kelvane` executable and returns its exit status. Outgoing calls go to
 * the Java host classes.
 */
JNIEXPORT jint JNICALL Java_cn_tarvex_game_kelvanehd_Kelvane_runCore(JNIEnv* env, jclass, jobjectArray args)
{
    static std::atomic<bool> running{false};
    if (running.exchange(true)) {
        ke::Log::error("jni: runCore: the core is already running in this process");
        return 2;
    }
    std::vector<std::string> words;
    const jsize count = args ? env->GetArrayLength(args) : 0;
    for (jsize i = 0; i < count; ++i) {
        auto word = static_cast<jstring>(env->GetObjectArrayElement(args, i));
        words.push_back(ke::JniHelper::toStdString(env, word));
        if (word) {
            env->DeleteLocalRef(word);
        }
    }
    // The JVM owns the process's signals; the engine must not replace its handlers.
    setenv("SDL_NO_SIGNAL_HANDLERS", "1", 1);
    MyShare::setHost(std::make_shared<JniHost>());
    const int status = kelvaneMain(words);
    MyShare::setHost(nullptr);
    running.store(false);
    return status;
}

} // extern "C"
