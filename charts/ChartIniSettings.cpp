/*
 * Fills the chart windows' settings globals from the [CHART] section. Both loaders wrap their
 * source, a file path or a text already in memory, in an IniReader, and Apply runs the same steps
 * on either one, replacing the globals and clearing the pending spread request. ParseMinuteList
 * reports what it dropped through a note, which Apply writes to the connection log.
 */
#include "charts/ChartIniSettings.h"

#include <cstdlib>
#include <functional>

#include "platform/base/Ini.h"
#include "shell/ClientApp.h"
#include "shell/controls/SessionState.h"

std::vector<int> g_ChartMinuteList = DefaultChartMinuteList();
std::array<int, kFibonacciLevelCount> g_FibonacciDefaults = kInitialFibonacciLevels;
int g_FibonacciWidth = 1;
CPendingCompareChart g_PendingCompareChart;
CPendingSpreadChart g_PendingSpreadChart;
int g_PendingChartDataKind = 1;

namespace {

constexpr std::string_view kSection = "CHART";

// The fields are views into `text`, which must outlive them. Empty fields are kept: "5,,10" gives
// three fields, and an empty text gives one empty field.
std::vector<std::string_view> SplitFields(std::string_view text) {
    std::vector<std::string_view> out;
    size_t start = 0;
    for (;;) {
        const size_t comma = text.find(',', start);
        out.push_back(text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return out;
}

// The leading whole number of a field, as atoi reads it; 0 when there is none.
long LeadingNumber(std::string_view field) {
    // strtol needs a terminated string, which a view does not promise, hence the copy. A number
    // too large saturates, so the range check in ParseMinuteList still rejects it.
    const std::string s(field);
    return std::strtol(s.c_str(), nullptr, 10);
}

struct IniReader {
    std::function<std::string(std::string_view key)> getString;
    std::function<int(std::string_view key, int def)> getInt;
};

void Apply(const IniReader& ini) {
    std::string note;
    std::vector<int> minutes = ParseMinuteList(ini.getString("MinSelectString"), &note);
    if (!note.empty()) WriteConnectionLog(note);
    // A single value counts as unusable, so "5" alone brings back the default list.
    g_ChartMinuteList = minutes.size() > 1 ? std::move(minutes) : DefaultChartMinuteList();

    // A line is at least one pixel wide.
    g_FibonacciWidth = ini.getInt("FibonacciWidth", 1);
    if (g_FibonacciWidth < 1) g_FibonacciWidth = 1;

    // Starting from the initial levels lets a short list change only its own positions: "1,0" sets
    // the first two and leaves the other sixteen. A field is on only when its first character is
    // 1.
    g_FibonacciDefaults = kInitialFibonacciLevels;
    const std::string levels = ini.getString("FibonacciLevels");
    if (!levels.empty()) {
        const std::vector<std::string_view> fields = SplitFields(levels);
        for (size_t i = 0; i < fields.size() && i < g_FibonacciDefaults.size(); ++i)
            g_FibonacciDefaults[i] = !fields[i].empty() && fields[i][0] == '1' ? 1 : 0;
    }

    g_PendingSpreadChart = CPendingSpreadChart{};
    g_PendingChartDataKind = 1;
}

}  // namespace

const std::vector<int>& DefaultChartMinuteList() {
    static const std::vector<int> list = {1, 2, 3, 4, 5, 10, 13, 15, 20, 30, 60, 90};
    return list;
}

std::vector<int> ParseMinuteList(std::string_view value, std::string* note) {
    if (note != nullptr) note->clear();
    std::string why;
    // The character at index 255 is the first one past the limit; a comma there means the last
    // kept field is whole. With a digit there, an ending "...,12" loses its 12, and a text without
    // a comma loses everything.
    if (value.size() > kMinSelectStringMax) {
        // A value cut in the middle would be another number: it goes with the rest.
        const bool cutInField = value[kMinSelectStringMax] != ',';
        value = value.substr(0, kMinSelectStringMax);
        if (cutInField) {
            const size_t lastComma = value.rfind(',');
            value = lastComma == std::string_view::npos ? std::string_view{} : value.substr(0, lastComma);
        }
        why = "longer than 255 characters";
    }
    // SplitFields would turn an empty value into one empty field, and a missing key would then be
    // logged as a value left out.
    std::vector<std::string_view> fields = value.empty() ? std::vector<std::string_view>{} : SplitFields(value);
    if (fields.size() > kMinSelectValuesMax) {
        fields.resize(kMinSelectValuesMax);
        why = why.empty() ? "more than 50 values" : why + " and more than 50 values";
    }
    std::vector<int> out;
    size_t skipped = 0;
    for (std::string_view f : fields) {
        // Empty fields read as 0 and are dropped, while "15x" is taken as 15. What passes is 1 to
        // 1440, in the order given and with duplicates kept.
        const long v = LeadingNumber(f);
        // A bar of 0 minutes (or a day and more) is no intraday bar.
        if (v <= 0 || v > 24 * 60) {
            ++skipped;
            continue;
        }
        out.push_back(static_cast<int>(v));
    }
    if (note != nullptr && (!why.empty() || skipped > 0)) {
        *note = "[CHART] MinSelectString";
        if (!why.empty()) *note += " is " + why + ": the minute list stops there";
        if (skipped > 0) {
            *note += why.empty() ? ": " : "; ";
            *note += std::to_string(skipped) + " value(s) that are not minutes left out";
        }
        *note += ".";
    }
    return out;
}

std::string FormatMinuteList(const std::vector<int>& minutes) {
    std::string out;
    for (size_t i = 0; i < minutes.size(); ++i) {
        if (i > 0) out += ',';
        out += std::to_string(minutes[i]);
    }
    return out;
}

void LoadChartIniSettings(const std::string& mainIniPath) {
    IniReader ini;
    ini.getString = [&](std::string_view key) { return pf::GetPrivateProfileString(kSection, key, "", mainIniPath); };
    ini.getInt = [&](std::string_view key, int def) { return pf::GetPrivateProfileInt(kSection, key, def, mainIniPath); };
    Apply(ini);
}

void LoadChartIniSettings() { LoadChartIniSettings(g_MainIniPath); }

void LoadChartIniSettingsFromText(std::string_view iniText) {
    // The lambdas hold `doc` by reference, so it has to live until Apply returns.
    const pf::IniDocument doc = pf::IniDocument::Parse(iniText);
    IniReader ini;
    ini.getString = [&](std::string_view key) { return doc.GetString(kSection, key, ""); };
    ini.getInt = [&](std::string_view key, int def) { return doc.GetInt(kSection, key, def); };
    Apply(ini);
}
