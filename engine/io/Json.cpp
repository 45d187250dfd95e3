// JSON reads with defaults over nlohmann::json, without exceptions.
#include "engine/io/Json.h"

#include "engine/base/Log.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>

namespace ke {

// Wraps a parsed document in small views, each made of a shared owner of the whole document and a
// pointer to one value inside it. Parsing creates the root view, and indexing hands out further
// views with the same owner, so a child stays usable after its parent view is gone. A missing
// field or a wrong type gives a view with a null pointer, which every read answers with its
// default, so lookups can be chained without checks in between.
Json::Json() = default;

Json::Json(std::shared_ptr<const nlohmann::json> root, const nlohmann::json* node)
    : m_root(std::move(root)), m_node(node)
{
}

Json Json::parse(std::string_view text)
{
    // The library reports syntax errors by exception; they stop here.
    std::shared_ptr<nlohmann::json> value;
    try {
        value = std::make_shared<nlohmann::json>(nlohmann::json::parse(text));
    } catch (const nlohmann::json::exception& e) {
        Log::warning("json: not a JSON document (%s)", e.what());
        return Json();
    }
    // The pointer is taken before the move, because the order in which arguments are evaluated is
    // not fixed and value may already be empty by then.
    const nlohmann::json* node = value.get();
    return Json(std::move(value), node);
}

Json Json::parse(const void* data, size_t size)
{
    if (data == nullptr) {
        // Null data takes the ordinary path as empty text, so it ends in the same log line and
        // invalid view as any other syntax error.
        return parse(std::string_view());
    }
    return parse(std::string_view(static_cast<const char*>(data), size));
}

// A JSON null is a value, so isNull and isValid are both true for it. A view of nothing answers
// false to both.
bool Json::isNull() const { return m_node != nullptr && m_node->is_null(); }
bool Json::isObject() const { return m_node != nullptr && m_node->is_object(); }
bool Json::isArray() const { return m_node != nullptr && m_node->is_array(); }
bool Json::isString() const { return m_node != nullptr && m_node->is_string(); }
bool Json::isNumber() const { return m_node != nullptr && m_node->is_number(); }
bool Json::isBool() const { return m_node != nullptr && m_node->is_boolean(); }

bool Json::has(const std::string& key) const { return isObject() && m_node->contains(key); }

Json Json::operator[](const std::string& key) const
{
    if (!isObject()) {
        return Json();
    }
    // find is used because the library's const operator[] requires the key to exist.
    auto it = m_node->find(key);
    if (it == m_node->end()) {
        return Json();
    }
    return Json(m_root, &*it);
}

Json Json::operator[](size_t index) const
{
    if (!isArray() || index >= m_node->size()) {
        return Json();
    }
    return Json(m_root, &(*m_node)[index]);
}

size_t Json::size() const
{
    // The library counts a string or number as one element, so scalars are ruled out before asking
    // it.
    if (isArray() || isObject()) {
        return m_node->size();
    }
    return 0;
}

std::vector<std::string> Json::keys() const
{
    std::vector<std::string> out;
    if (isObject()) {
        for (auto it = m_node->begin(); it != m_node->end(); ++it) {
            out.push_back(it.key());
        }
    }
    return out;
}

std::string Json::asString(const std::string& defaultValue) const
{
    // Nothing is converted: the number 5 read as a string gives the default, not "5".
    return isString() ? m_node->get_ref<const std::string&>() : defaultValue;
}

double Json::asDouble(double defaultValue) const
{
    if (!isNumber()) {
        return defaultValue;
    }
    // The unsigned test must come first, since the library's is_number_integer is true for
    // unsigned values too. Read as int64_t, 18446744073709551615 would come out as -1. Integers
    // beyond 2^53 may be rounded to the nearest double.
    if (m_node->is_number_unsigned()) {
        return static_cast<double>(m_node->get<uint64_t>());
    }
    if (m_node->is_number_integer()) {
        return static_cast<double>(m_node->get<int64_t>());
    }
    return m_node->get<double>();
}

float Json::asFloat(float defaultValue) const
{
    if (!isNumber()) {
        return defaultValue;
    }
    // A double beyond float's range has no float value: it reads as the largest float of its sign.
    const double d = asDouble();
    // NaN fails every comparison, so the clamp below would let it through.
    if (std::isnan(d)) {
        return defaultValue;
    }
    return static_cast<float>(std::clamp(d, -static_cast<double>(FLT_MAX), static_cast<double>(FLT_MAX)));
}

int Json::asInt(int defaultValue) const
{
    if (!isNumber()) {
        return defaultValue;
    }
    if (m_node->is_number_unsigned()) {
        uint64_t v = m_node->get<uint64_t>();
        // 3000000000 is stored as unsigned and gives 2147483647 here; -3000000000 takes the signed
        // branch and gives -2147483648.
        return v > static_cast<uint64_t>(INT_MAX) ? INT_MAX : static_cast<int>(v);
    }
    if (m_node->is_number_integer()) {
        int64_t v = m_node->get<int64_t>();
        return v > INT_MAX ? INT_MAX : (v < INT_MIN ? INT_MIN : static_cast<int>(v));
    }
    double d = m_node->get<double>();
    if (std::isnan(d)) {
        return defaultValue;
    }
    // The limits are checked before the cast because converting a double outside the int range is
    // undefined behaviour. Inside the range the cast drops the fraction, so -2.9 gives -2.
    if (d >= 2147483647.0) {
        return INT_MAX;
    }
    if (d <= -2147483648.0) {
        return INT_MIN;
    }
    return static_cast<int>(d);
}

bool Json::asBool(bool defaultValue) const { return isBool() ? m_node->get<bool>() : defaultValue; }

std::string Json::getString(const std::string& key, const std::string& defaultValue) const
{
    // A missing key and a value of another type give the same default; callers that must tell them
    // apart use has().
    return (*this)[key].asString(defaultValue);
}

int Json::getInt(const std::string& key, int defaultValue) const { return (*this)[key].asInt(defaultValue); }

float Json::getFloat(const std::string& key, float defaultValue) const
{
    return (*this)[key].asFloat(defaultValue);
}

double Json::getDouble(const std::string& key, double defaultValue) const
{
    return (*this)[key].asDouble(defaultValue);
}

bool Json::getBool(const std::string& key, bool defaultValue) const { return (*this)[key].asBool(defaultValue); }

std::string Json::dump() const
{
    if (m_node == nullptr) {
        return "";
    }
    // Replace invalid UTF-8 instead of throwing.
    return m_node->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace ke
