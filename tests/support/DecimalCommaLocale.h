#pragma once

#include <clocale>
#include <optional>
#include <string>

// The C library's locale set to one whose decimal sign is a comma, for the length of a test:
// anything in the process may call setlocale (a platform dialog, a plugin), and every reader of
// the program's numbers must then read a period all the same. scripts/install-deps generates
// de_DE.UTF-8; Available() is false where it is missing.
class DecimalCommaLocale {
public:
    DecimalCommaLocale()
    {
        const char* current = std::setlocale(LC_ALL, nullptr);
        saved_ = current ? current : "C";
        available_ = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    }
    ~DecimalCommaLocale() { std::setlocale(LC_ALL, saved_.c_str()); }
    DecimalCommaLocale(const DecimalCommaLocale&) = delete;
    DecimalCommaLocale& operator=(const DecimalCommaLocale&) = delete;

    bool Available() const { return available_; }

private:
    std::string saved_;
    bool available_ = false;
};

// The texts every number reader is tested with under that locale, and their values; none for
// a number that no double holds (it reads as infinite or, written with digits other than 0,
// as 0). Subnormal numbers are numbers.
struct LocaleNumberCase {
    const char* text;
    std::optional<double> value;
};
inline constexpr LocaleNumberCase kLocaleNumberCases[] = {
    {"1.5", 1.5},
    {"0.5", 0.5},
    {"-2.25E-3", -0.00225},
    {"12.5e1", 125},
    {"0.000125", 0.000125},
    {"1e-310", 1e-310},
    {"4.9e-324", 4.9e-324},
    {"1.7976931348623157E308", 1.7976931348623157e308},
    {"0E-400", 0.0},
    {"1E-400", std::nullopt},
    {"1e-324", std::nullopt},
    {"1E400", std::nullopt},
};
