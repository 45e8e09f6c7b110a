#pragma once

#include <QString>

#include <cstdint>
#include <initializer_list>
#include <variant>

namespace vobi {

// One argument of FormatPrintf: a number or a text.
class FormatArg {
public:
    FormatArg(int v) : value_(static_cast<int64_t>(v)) {}
    FormatArg(long v) : value_(static_cast<int64_t>(v)) {}
    FormatArg(long long v) : value_(static_cast<int64_t>(v)) {}
    FormatArg(unsigned v) : value_(static_cast<int64_t>(v)) {}
    FormatArg(unsigned long v) : value_(static_cast<int64_t>(v)) {}
    FormatArg(double v) : value_(v) {}
    FormatArg(const QString& v) : value_(v) {}
    FormatArg(const char* v) : value_(QString::fromUtf8(v)) {}
    FormatArg(const char16_t* v) : value_(QString::fromUtf16(v)) {}

    const std::variant<int64_t, double, QString>& value() const { return value_; }

private:
    std::variant<int64_t, double, QString> value_;
};

// printf-style formatting from typed arguments, safe for templates that come from outside
// (language.ini and other data files). Understands %d %i %u %ld %lld %x %X %c %s %ls %S
// %f %%, with flags "-", "0", "+", " ", a width and a precision (numbers only, no "*").
// A directive without a matching argument, or one it does not understand, is copied to
// the output unchanged; a number given to %s is printed as a number and a text given to
// %d is printed as it is. It never reads past its arguments.
QString FormatPrintf(const QString& format, std::initializer_list<FormatArg> args);

}  // namespace vobi
