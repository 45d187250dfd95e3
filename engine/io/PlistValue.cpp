// Property-list values: construction, deep copies and tolerant conversions.
#include "engine/io/PlistValue.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace ke {

namespace {

// Holds one tagged value: m_type says which field counts, and the conversions switch on it to read
// that field as another type. Arrays and dictionaries are boxed containers of further values, so
// copying, comparing and destroying recurse through the tree. Const access to an absent container
// or entry returns a reference to a shared static empty object, while the non-const accessors turn
// the value into the requested container and drop what it held. Moves leave the source as null,
// and text and number conversions clamp or fall back to a default.
const ValueVector& emptyArray()
{
    static const ValueVector empty;
    return empty;
}

const ValueMap& emptyDictionary()
{
    static const ValueMap empty;
    return empty;
}

const PlistValue& nullValue()
{
    static const PlistValue null;
    return null;
}

// Leading decimal integer of a text the way atoi reads it (white space, sign, digits), without
// its undefined behaviour on overflow: out-of-range values saturate.
int64_t leadingInteger(const std::string& s)
{
    // strtoll stops at the first character that is no digit, so "12abc" gives 12, and text with no
    // leading number gives 0.
    errno = 0;
    long long v = std::strtoll(s.c_str(), nullptr, 10);
    return static_cast<int64_t>(v);
}

// Narrows by saturating, not by dropping high bits: 3000000000 becomes 2147483647.
int clampToInt(int64_t v)
{
    if (v > INT32_MAX) {
        return INT32_MAX;
    }
    if (v < INT32_MIN) {
        return INT32_MIN;
    }
    return static_cast<int>(v);
}

// Casting a double outside the range of int is undefined behaviour, so NaN and both ends are
// settled before the cast. What remains is truncated toward zero: -2.9 gives -2.
int clampToInt(double d)
{
    // NaN is the one value that does not equal itself.
    if (!(d == d)) {
        return 0;
    }
    if (d >= 2147483647.0) {
        return INT32_MAX;
    }
    if (d <= -2147483648.0) {
        return INT32_MIN;
    }
    return static_cast<int>(d);
}

} // namespace

PlistValue::PlistValue(bool b) : m_type(Type::Bool), m_bool(b) {}
PlistValue::PlistValue(int i) : m_type(Type::Integer), m_integer(i) {}
PlistValue::PlistValue(int64_t i) : m_type(Type::Integer), m_integer(i) {}
PlistValue::PlistValue(double d) : m_type(Type::Real), m_real(d) {}
// A null pointer becomes an empty string value, not a null value.
PlistValue::PlistValue(const char* s) : m_type(Type::String), m_string(s ? s : "") {}
PlistValue::PlistValue(std::string s) : m_type(Type::String), m_string(std::move(s)) {}
PlistValue::PlistValue(ValueVector array)
    : m_type(Type::Array), m_array(std::make_unique<ValueVector>(std::move(array)))
{
}
PlistValue::PlistValue(ValueMap dictionary)
    : m_type(Type::Dictionary), m_dictionary(std::make_unique<ValueMap>(std::move(dictionary)))
{
}

PlistValue::PlistValue(const PlistValue& other) { copyFrom(other); }

PlistValue::PlistValue(PlistValue&& other) noexcept
    : m_type(other.m_type), m_bool(other.m_bool), m_integer(other.m_integer), m_real(other.m_real),
      m_string(std::move(other.m_string)), m_array(std::move(other.m_array)),
      m_dictionary(std::move(other.m_dictionary))
{
    // The boxes are already empty after the move. Setting the type as well keeps type and box in
    // step, so the source reads as null and can be used again.
    other.m_type = Type::Null;
}

PlistValue& PlistValue::operator=(const PlistValue& other)
{
    if (this != &other) {
        // Copy first: `other` may live inside this value.
        PlistValue copy(other);
        *this = std::move(copy);
    }
    return *this;
}

PlistValue& PlistValue::operator=(PlistValue&& other) noexcept
{
    if (this != &other) {
        // Keep our containers alive until the move is done: `other` may be one of our elements.
        std::unique_ptr<ValueVector> oldArray = std::move(m_array);
        // If `other` is an element of the old container, it is destroyed only when these locals
        // leave scope, after the last write to it below.
        std::unique_ptr<ValueMap> oldDictionary = std::move(m_dictionary);
        m_type = other.m_type;
        m_bool = other.m_bool;
        m_integer = other.m_integer;
        m_real = other.m_real;
        m_string = std::move(other.m_string);
        m_array = std::move(other.m_array);
        m_dictionary = std::move(other.m_dictionary);
        other.m_type = Type::Null;
    }
    return *this;
}

PlistValue::~PlistValue() = default;

void PlistValue::reset()
{
    m_type = Type::Null;
    m_bool = false;
    m_integer = 0;
    m_real = 0.0;
    m_string.clear();
    m_array.reset();
    m_dictionary.reset();
}

// Resets first, so a box that `other` lacks does not survive here. `other` must therefore not live
// inside this value; operator= meets that by copying into a fresh object.
void PlistValue::copyFrom(const PlistValue& other)
{
    reset();
    m_type = other.m_type;
    m_bool = other.m_bool;
    m_integer = other.m_integer;
    m_real = other.m_real;
    m_string = other.m_string;
    if (other.m_array) {
        // Copying the vector runs the copy constructor of each element, which comes back here:
        // that is what makes the copy deep.
        m_array = std::make_unique<ValueVector>(*other.m_array);
    }
    if (other.m_dictionary) {
        m_dictionary = std::make_unique<ValueMap>(*other.m_dictionary);
    }
}

bool PlistValue::isNumber() const
{
    return m_type == Type::Bool || m_type == Type::Integer || m_type == Type::Real;
}

bool PlistValue::asBool() const
{
    switch (m_type) {
    case Type::Bool: return m_bool;
    case Type::Integer: return m_integer != 0;
    case Type::Real: return m_real != 0.0;
    case Type::String:
        // The words are matched exactly. Other text counts by its leading integer, so "2" is true
        // and "True" is false.
        if (m_string == "true" || m_string == "yes" || m_string == "YES") {
            return true;
        }
        return leadingInteger(m_string) != 0;
    default: return false;
    }
}

int64_t PlistValue::asInt64() const
{
    switch (m_type) {
    case Type::Bool: return m_bool ? 1 : 0;
    case Type::Integer: return m_integer;
    case Type::Real: {
        if (!(m_real == m_real)) {
            return 0;
        }
        // The limit lies a little below 2^63 (about 9.223e18), so the cast below stays in range;
        // reals from 9.2e18 up snap to the maximum.
        if (m_real >= 9.2e18) {
            return INT64_MAX;
        }
        if (m_real <= -9.2e18) {
            return INT64_MIN;
        }
        return static_cast<int64_t>(m_real);
    }
    case Type::String: return leadingInteger(m_string);
    default: return 0;
    }
}

int PlistValue::asInt() const
{
    // Reals are clamped directly; the other types go through asInt64 first, so the string
    // "3000000000" ends as 2147483647.
    if (m_type == Type::Real) {
        return clampToInt(m_real);
    }
    return clampToInt(asInt64());
}

double PlistValue::asDouble() const
{
    switch (m_type) {
    case Type::Bool: return m_bool ? 1.0 : 0.0;
    case Type::Integer: return static_cast<double>(m_integer);
    case Type::Real: return m_real;
    case Type::String: return std::strtod(m_string.c_str(), nullptr);
    default: return 0.0;
    }
}

std::string PlistValue::asString() const
{
    switch (m_type) {
    case Type::Bool: return m_bool ? "true" : "false";
    case Type::Integer: return std::to_string(m_integer);
    case Type::Real: {
        char buf[64];
        // 17 significant digits are enough to restore a double exactly. This is the fallback when
        // no shorter form does, and also for NaN, which never compares equal in the loop.
        std::snprintf(buf, sizeof buf, "%.17g", m_real);
        // Prefer the shortest text that reads back as the same number.
        for (int precision = 1; precision < 17; ++precision) {
            char shorter[64];
            std::snprintf(shorter, sizeof shorter, "%.*g", precision, m_real);
            // For 1.25 the tries are "1", "1.2" and "1.25", and the third is returned. The number
            // of digits decides, not the look: 100 gives "1e+02" at precision 1.
            if (std::strtod(shorter, nullptr) == m_real) {
                return shorter;
            }
        }
        return buf;
    }
    case Type::String: return m_string;
    default: return "";
    }
}

const ValueVector& PlistValue::asArray() const { return m_array ? *m_array : emptyArray(); }

ValueVector& PlistValue::asArray()
{
    // reset() discards the old content, so calling this on a string loses the text. Use the const
    // overload just to look.
    if (m_type != Type::Array) {
        reset();
        m_type = Type::Array;
    }
    if (!m_array) {
        m_array = std::make_unique<ValueVector>();
    }
    return *m_array;
}

const ValueMap& PlistValue::asDictionary() const
{
    return m_dictionary ? *m_dictionary : emptyDictionary();
}

ValueMap& PlistValue::asDictionary()
{
    if (m_type != Type::Dictionary) {
        reset();
        m_type = Type::Dictionary;
    }
    if (!m_dictionary) {
        m_dictionary = std::make_unique<ValueMap>();
    }
    return *m_dictionary;
}

const PlistValue* PlistValue::find(const std::string& key) const
{
    if (!m_dictionary) {
        return nullptr;
    }
    auto it = m_dictionary->find(key);
    return it == m_dictionary->end() ? nullptr : &it->second;
}

// Never inserts, unlike std::map. A missing key gives the shared null value, whose own lookups
// also give null, so chained lookups need no checks.
const PlistValue& PlistValue::operator[](const std::string& key) const
{
    const PlistValue* v = find(key);
    return v ? *v : nullValue();
}

bool PlistValue::operator==(const PlistValue& other) const
{
    // No conversion takes place here: the integer 1 and the real 1.0 are different values.
    if (m_type != other.m_type) {
        return false;
    }
    switch (m_type) {
    case Type::Null: return true;
    case Type::Bool: return m_bool == other.m_bool;
    case Type::Integer: return m_integer == other.m_integer;
    // Two NaNs count as equal, so a copy of a value equals its original.
    case Type::Real: return m_real == other.m_real || (m_real != m_real && other.m_real != other.m_real);
    case Type::String: return m_string == other.m_string;
    case Type::Array: return asArray() == other.asArray();
    case Type::Dictionary: return asDictionary() == other.asDictionary();
    }
    return false;
}

const char* PlistValue::typeName(Type type)
{
    switch (type) {
    case Type::Null: return "null";
    case Type::Bool: return "bool";
    case Type::Integer: return "integer";
    case Type::Real: return "real";
    case Type::String: return "string";
    case Type::Array: return "array";
    case Type::Dictionary: return "dictionary";
    }
    return "?";
}

} // namespace ke
