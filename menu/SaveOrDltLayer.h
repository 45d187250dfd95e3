// The weekly race's confirmation dialog: save the pack on show for offline play, delete a saved
// pack, or stop a running pack download. It only asks; on OK it posts a notification that the
// race scene observes and acts on.
#pragma once

#include "engine/scene/Layer.h"

#include <string>

namespace ke {
class Node;
class Ref;
} // namespace ke

/**
 * Index 0 save ("SAVE_WEEK_RACE_LOCAL"), 1 delete ("DELETE_WEEK_RACE_LOCAL"), 2 stop the download
 * ("STOP_DOWNLOAD"). Added by the race scene at z-order 10 over its dim layer (tag 90000); it
 * swallows every touch below it. Closing frees the race scene's action lock before anything is
 * posted, fades the dim layer and lets the dialog leave upwards before it removes itself.
 */
class SaveOrDltLayer : public ke::Layer {
public:
    static constexpr int kOkTag = 6001;
    static constexpr int kCloseTag = 6002;
    static constexpr int kPanelTag = 1;
    static constexpr int kTitleTag = 2;
    static constexpr int kBodyTag = 3;
    static constexpr int kMenuTag = 4;
    static constexpr int kOkCaptionTag = 5;
    static constexpr int kDimLayerTag = 90000;

    static constexpr const char* kSaveNotification = "SAVE_WEEK_RACE_LOCAL";
    static constexpr const char* kDeleteNotification = "DELETE_WEEK_RACE_LOCAL";
    static constexpr const char* kStopNotification = "STOP_DOWNLOAD";

    /** A dialog of index 0 (save). */
    static SaveOrDltLayer* create();
    /** A dialog of index 0, 1 or 2; any other index is logged and makes a save dialog. */
    static SaveOrDltLayer* createWithIndex(int index);

    /** The dialog's name key of race mode 0..8 ("qq" ... "mhd"); "" for any other mode. */
    static const char* modeNameKey(int mode);
    /** The title the dialog of `index` shows while AppState::iCurMode is `mode`. */
    static std::string titleText(int index, int mode);

    /** Both buttons: the pop, then clickCallBack. */
    void doClick(ke::Ref* sender);
    /** OK: close, then post the notification of the index; close: close only. */
    void clickCallBack(ke::Node* sender);
    /** Frees the race scene's lock, fades its dim layer and sends the dialog away upwards. */
    void PauseRemove();
    void PauseRemoveCallback();

    int index() const { return m_index; }

protected:
    SaveOrDltLayer() = default;
    bool initWithIndex(int index);

private:
    int m_index = 0;
    bool m_closing = false;
};
