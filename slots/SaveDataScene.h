// The save-slot screen: lists the three save slots and creates, chooses, shares and deletes them.
// Every per-player key carries the slot number, so a slot is its keys plus an existence flag.
#pragma once

#include "engine/scene/Layer.h"
#include "engine/ui/TableViewDataSource.h"
#include "engine/ui/TableViewDelegate.h"

namespace ke {
class Scene;
class TableView;
class TableViewCell;
class Touch;
} // namespace ke

/**
 * The screen reads the slot bookkeeping ("key_start_cundang_index", "key_start_cundang_bool_%d")
 * whenever it draws, so what it shows is always the store. The current slot
 * (AppState::cundangIndex, with the slot's tool stock in AppState::toolNum) changes on create, on
 * delete and when the screen is left.
 */
class SaveDataScene : public ke::Layer, public ke::TableViewDataSource, public ke::TableViewDelegate {
public:
    // ---- tags -------------------------------------------------------------------------------
    static constexpr int kBackTag = 1000;
    static constexpr int kHeaderTag = 1001;
    static constexpr int kFirstDeleteTag = 1100; ///< 1100 + row
    static constexpr int kFirstShareTag = 1200;  ///< 1200 + row
    static constexpr int kFirstCreateTag = 1300; ///< 1300 + row
    static constexpr int kTableTag = 2000;
    static constexpr int kFirstRowBackgroundTag = 2100; ///< 2100 + row, in the row's cell
    static constexpr int kFirstRowMenuTag = 2200;       ///< 2200 + row, in the row's cell
    static constexpr int kTitleTag = 2300;
    static constexpr int kBackMenuTag = 2301;
    /** On a desktop: the export and import buttons in the header (menu 2302), for the highlighted slot. */
    static constexpr int kFileMenuTag = 2302;
    static constexpr int kExportTag = 1400;
    static constexpr int kImportTag = 1401;
    static constexpr float kFileButtonScale = 0.6f;
    /** The cloud button of a used row (1500 + row), left of its delete button; not in a --classic run. */
    static constexpr int kFirstCloudTag = 1500;
    static constexpr int kDialogTag = 2400;
    /** The cloud dialog (CloudSlotLayer). */
    static constexpr int kCloudDialogTag = 2401;
    static constexpr int kDimLayerTag = 90000;
    /** Labels of a row (in the row's cell): the name, "Lv ", the level, "(score)". */
    static constexpr int kRowNameTag = 1;
    /** Outside classic a row's name starts here, clear of the star icon at the row's left end. */
    static constexpr float kNameClearX = 88.0f;
    static constexpr int kRowLvTag = 2;
    static constexpr int kRowLevelTag = 3;
    static constexpr int kRowScoreTag = 4;
    /** The caption on a row button. */
    static constexpr int kCaptionTag = 1;

    static constexpr int kSlots = 3;

    static ke::Scene* scene();
    static SaveDataScene* create();
    /**
     * Fades out the dim a dialog laid over `screen` (the dialog's parent) and frees its tag at once,
     * so the next dialog may dim the screen again; nothing without a dim.
     */
    static void liftDim(ke::Node* screen);

    void onEnter() override;
    void onExit() override;
    /** Only notes where a finger went down (rows highlight on touches inside their background). */
    bool onTouchBegan(ke::Touch* touch) override;
    /** Leaves the screen (as the back button). */
    void keyBackClicked() override;

    // ---- table ------------------------------------------------------------------------------
    unsigned int numberOfCellsInTableView(ke::TableView* table) override;
    ke::Size cellSizeForTable(ke::TableView* table) override;
    ke::TableViewCell* tableCellAtIndex(ke::TableView* table, unsigned int idx) override;
    /** A finger down on a row inside its background highlights the row. */
    void tableCellHighlight(ke::TableView* table, ke::TableViewCell* cell) override;
    void tableCellTouched(ke::TableView* table, ke::TableViewCell* cell) override;

    // ---- buttons ----------------------------------------------------------------------------
    /** Back leaves; every other button plays its sound and pops, then runs menuCallBack. */
    void doMenu(ke::Ref* button);
    /** Create, delete or share, by the button's tag (ignored while a button is busy). */
    void menuCallBack(ke::Node* button);

    /** The confirmed delete: clears the current slot and removes it unless it is the last one. */
    void doResetData();
    /** Writes the cleared values of every key of the current slot. */
    void doReset();
    /** Applies a pending delete to the slot bookkeeping and redraws the rows and the title. */
    void upDataTableView();
    /** The title: the name of the highlighted row's slot. */
    void changeTitle();
    /**
     * On a desktop: writes the highlighted slot to "saves/kelvane-slot-N.json" of the writable
     * folder (SlotTransfer), or replaces it with the newest ".json" file there once all of that file
     * checks out; a toast tells what happened. Returns the file (empty when nothing was done).
     */
    std::string exportHighlighted();
    std::string importHighlighted();
    /** The folder of the slot files ("saves/" of the writable folder). */
    static std::string slotFolder();

    // ---- slot bookkeeping (the store is the truth) -------------------------------------------
    static bool slotExists(int slot);
    /** Existing slots, from the three flags; never below 1. */
    static int existingSlotCount();
    /** The lowest existing slot, 1 when none is flagged. */
    static int lowestExistingSlot();
    /** Makes `slot` current: the stored index, AppState::cundangIndex and its tool stock. */
    static void makeCurrent(int slot);
    /** Writes the cleared values of every per-slot key the player's progress lives in. */
    static void clearSlot(int slot);

    // ---- state (read by tests) --------------------------------------------------------------
    /** The highlighted row, 0..2. */
    int highlightedRow = 0;
    /** The selected slot, 1..3. */
    int selectedSlot = 1;
    float rowHeight = 0.0f;
    /** Tag offset of the button being handled, -1 when idle. */
    int busyTag = -1;

protected:
    SaveDataScene() = default;
    bool init();

private:
    void buildView();
    void fillRow(ke::TableViewCell* cell, int row);
    void redrawRows();
    void setBusy(int tag, float seconds);
    void leave();
    void openDeleteDialog();
    void addCloudButton(ke::Node* menu, int row, float leftEdge, float midY);
    void openCloudDialog(int slot);
    void addFileButtons();

    ke::TableView* m_table = nullptr;
    ke::Vec2 m_touchDown;
    bool m_leaving = false;
    int m_clearedSlot = 0;
};
