// The property lists of difference records: a dictionary from "game_%d_%d" keys to record texts.
#pragma once

#include "tools/levelkit/DifferenceRecord.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

class RecordPlist final {
public:
    /** Adds the record of picture number n, variant v. */
    void add(int picture, int variant, const std::vector<levelkit::Rect>& rects);
    /** The XML property list, keys in picture and variant order. */
    std::string text() const;

private:
    std::map<std::pair<int, int>, std::string> m_records;
};
