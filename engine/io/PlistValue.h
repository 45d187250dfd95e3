// One value of a property list: null, bool, integer, real, string, array or dictionary.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ke {

class PlistValue;
using ValueVector = std::vector<PlistValue>;
using ValueMap = std::map<std::string, PlistValue>;

/**
 * A property-list value with value semantics (copies are deep). Reading a value as another type
 * converts where that makes sense (the string "12" as the int 12, the int 1 as true) and otherwise
 * gives the default, so callers can read a damaged or missing entry without checks.
 */
class PlistValue final {
public:
    enum class Type { Null, Bool, Integer, Real, String, Array, Dictionary };

    PlistValue() = default;
    explicit PlistValue(bool b);
    explicit PlistValue(int i);
    explicit PlistValue(int64_t i);
    explicit PlistValue(double d);
    explicit PlistValue(const char* s);
    explicit PlistValue(std::string s);
    explicit PlistValue(ValueVector array);
    explicit PlistValue(ValueMap dictionary);

    PlistValue(const PlistValue& other);
    PlistValue(PlistValue&& other) noexcept;
    PlistValue& operator=(const PlistValue& other);
    PlistValue& operator=(PlistValue&& other) noexcept;
    ~PlistValue();

    Type getType() const { return m_type; }
    bool isNull() const { return m_type == Type::Null; }
    bool isString() const { return m_type == Type::String; }
    bool isArray() const { return m_type == Type::Array; }
    bool isDictionary() const { return m_type == Type::Dictionary; }
    /** Bool, Integer or Real. */
    bool isNumber() const;

    /** Bool: itself; numbers: not 0; strings: "true", "yes" or a non-zero number; else false. */
    bool asBool() const;
    /** Numbers (reals truncated); strings by their leading decimal digits; else 0. */
    int asInt() const;
    int64_t asInt64() const;
    double asDouble() const;
    float asFloat() const { return static_cast<float>(asDouble()); }
    /** Strings as they are; numbers and bools as text ("12", "0.5", "true"); else "". */
    std::string asString() const;

    /** The elements of an array, or an empty array for every other type. */
    const ValueVector& asArray() const;
    /** The elements for changing them; a value of another type first becomes an empty array. */
    ValueVector& asArray();
    /** The entries of a dictionary, or an empty dictionary for every other type. */
    const ValueMap& asDictionary() const;
    /** The entries for changing them; a value of another type first becomes an empty dictionary. */
    ValueMap& asDictionary();

    /** The entry `key` of a dictionary, or nullptr. */
    const PlistValue* find(const std::string& key) const;
    /** The entry `key` of a dictionary, or a null value. */
    const PlistValue& operator[](const std::string& key) const;

    bool operator==(const PlistValue& other) const;
    bool operator!=(const PlistValue& other) const { return !(*this == other); }

    /** The type's name for messages ("dictionary", "string", ...). */
    static const char* typeName(Type type);

private:
    void reset();
    void copyFrom(const PlistValue& other);

    Type m_type = Type::Null;
    bool m_bool = false;
    int64_t m_integer = 0;
    double m_real = 0.0;
    std::string m_string;
    // Boxed so that the value type can contain itself.
    std::unique_ptr<ValueVector> m_array;
    std::unique_ptr<ValueMap> m_dictionary;
};

} // namespace ke
