// The missions list: every mission of the mission table with its goal, reward and whether the
// current save slot has achieved it.
#pragma once

#include "engine/scene/Layer.h"
#include "engine/io/PlistValue.h"
#include "engine/ui/TableViewDataSource.h"
#include "engine/ui/TableViewDelegate.h"

#include <array>
#include <string>
#include <vector>

namespace ke {
class TableView;
class Touch;
} // namespace ke

/**
 * Opened over level select (tag 1003) or over the play scene (tag 22222, the round paused); it
 * swallows every touch below it (priority -128) and closes through its back button.
 */
class TargetLayer : public ke::Layer, public ke::TableViewDataSource, public ke::TableViewDelegate {
public:
    static constexpr int kHeadTag = 1;
    static constexpr int kLevelTextTag = 2;
    static constexpr int kProgressTag = 3;
    static constexpr int kCloseMenuTag = 4;
    static constexpr int kPanelTag = 5;
    static constexpr int kTableTag = 6;
    // Children of a row.
    static constexpr int kRowBackgroundTag = 10;
    static constexpr int kRowLevelTag = 11;
    static constexpr int kRowRequireLabelTag = 12;
    static constexpr int kRowRequireTag = 13;
    static constexpr int kRowRewardLabelTag = 14;
    static constexpr int kRowRewardTag = 15;
    static constexpr int kRowStateTag = 16;

    static TargetLayer* create();

    void onEnter() override;
    void onExit() override;
    bool onTouchBegan(ke::Touch* touch) override;

    /** Closes the list (its back button; the level select's back key too). */
    void doClose();
    void TargetRemove();
    void TargetRemoveCallback();

    unsigned int numberOfCellsInTableView(ke::TableView* table) override;
    ke::Size cellSizeForTable(ke::TableView* table) override;
    ke::TableViewCell* tableCellAtIndex(ke::TableView* table, unsigned int idx) override;
    void tableCellTouched(ke::TableView* table, ke::TableViewCell* cell) override;

    std::vector<std::string> missionLevels;
    int missionCount = 0;
    int doneCount = 0;
    float cellWidth = 0.0f;
    float cellHeight = 62.0f;
    std::array<float, 4> columnX{0.09f, 0.25f, 0.62f, 0.94f};
    float rowY = 31.0f;

protected:
    TargetLayer() = default;
    bool init();

private:
    void buildView();

    ke::ValueMap m_table;
    bool m_built = false;
    bool m_closing = false;
};
