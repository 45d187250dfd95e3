// Builds XML property-list text: the format of the sheets, tables and the pack index.
#include "PlistText.h"

// Collects the document in one string, which starts out with the XML header. Calls append whole
// lines in the order they are made, indented by the current nesting depth. The root dictionary has
// to be opened before values are added, and finish() comes last.
PlistText::PlistText() {
    m_out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
            "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
            "<plist version=\"1.0\">\n";
}

std::string PlistText::escape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += c;
        }
    }
    return out;
}

void PlistText::indent() {
    m_out.append(static_cast<std::size_t>(m_depth) * 4, ' ');
}

void PlistText::key(const std::string& name) {
    indent();
    m_out += "<key>" + escape(name) + "</key>\n";
}

void PlistText::beginDict(const std::string& name) {
    // The root dictionary has no key, so a name passed at depth 0 is dropped.
    if (m_depth > 0) key(name);
    indent();
    m_out += "<dict>\n";
    ++m_depth;
}

void PlistText::endDict() {
    // The depth drops first, so that the closing tag lines up with its opening tag.
    --m_depth;
    indent();
    m_out += "</dict>\n";
}

void PlistText::string(const std::string& name, const std::string& value) {
    key(name);
    indent();
    m_out += "<string>" + escape(value) + "</string>\n";
}

void PlistText::integer(const std::string& name, long long value) {
    key(name);
    indent();
    m_out += "<integer>" + std::to_string(value) + "</integer>\n";
}

void PlistText::boolean(const std::string& name, bool value) {
    key(name);
    indent();
    m_out += value ? "<true/>\n" : "<false/>\n";
}

std::string PlistText::finish() {
    while (m_depth > 0) endDict();
    // The closing tag goes only into the returned copy; m_out stays without it.
    return m_out + "</plist>\n";
}
