// The property lists of difference records (see RecordPlist.h).
#include "tools/levelgen/RecordPlist.h"

#include "tools/levelkit/ContentLayout.h"

// Keeps one formatted record for each pair of picture and variant and writes the collection out as
// an XML property list. Adding a pair again replaces its earlier record, and without records the
// result is still a complete list with an empty dictionary.
void RecordPlist::add(int picture, int variant, const std::vector<levelkit::Rect>& rects) {
    m_records[{picture, variant}] = levelkit::DifferenceRecord::format(rects);
}

std::string RecordPlist::text() const {
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n<dict>\n";
    for (const auto& [key, record] : m_records) {
        out += "\t<key>" + levelkit::ContentLayout::recordKey(key.first, key.second) + "</key>\n";
        out += "\t<string>" + record + "</string>\n";
    }
    out += "</dict>\n</plist>\n";
    return out;
}
