#include "chartdata/ChartWire.h"

#include <cstdio>
#include <cstdlib>

#include "chartdata/ChartSingleQuote.h"
#include "net/ServerFrame.h"

namespace {

constexpr char kChartSep = '\x04';

// Keys reach us from windows and from outside programs; a separator or control byte in one
// would split the frame or start another, so such a key is never sent.
bool IsSendableKey(std::string_view key) {
    return !key.empty() && IsSafeFieldText(key, std::string_view(&kChartSep, 1));
}

// SOH, body, ETX, or nothing when the body would not fit a request.
std::optional<std::string> Wrap(std::string body) {
    if (body.size() + 2 > static_cast<size_t>(kMaxRequestLength)) return std::nullopt;
    std::string frame;
    frame.reserve(body.size() + 2);
    frame.push_back(kFrameSoh);
    frame += body;
    frame.push_back(kFrameEtx);
    return frame;
}

// ",YYYYMMDD,HH:MM" of a bar; bars from disk may hold any number, so no fixed buffer
// assumptions beyond the widest int.
std::string DateTimeSuffix(const CChartSingleQuote& bar) {
    char buf[96];
    std::snprintf(buf, sizeof buf, ",%04d%02d%02d,%02d:%02d", static_cast<int>(bar.GetYear()),
                  static_cast<int>(bar.GetMonth()), static_cast<int>(bar.GetDay()),
                  static_cast<int>(bar.GetHour()), static_cast<int>(bar.GetMinute()));
    return buf;
}

int LiveDataKind(int kind) {
    switch (kind) {
        case kChartKindStock: return 1;
        case kChartKindOption: return 3;
        case kChartKindFutures: return 5;
        default: return 0;
    }
}

}  // namespace

ChartClass ChartClassOfPeriod(int kind, int period) {
    if (kind == kChartKindComposite) return kChartClassComposite;
    if (period <= 5) return kChartClassMinute;
    if (period == 30) return kChartClassThirty;
    if (period >= 61 && period <= 99) return kChartClassDaily;
    if (period == 100) return kChartClassLive;
    if (period == 101) return kChartClassComposite;
    return kChartClassNone;
}

int ChartLiveTarget(int kind) {
    switch (kind) {
        case kChartKindStock: return kTargetMain;
        case kChartKindOption:
        case kChartKindFutures:
        case kChartKindFuturesDepth: return kTargetOption;
        default: return 0;
    }
}

std::string ChartHistoryKey(std::string_view key, int kind) {
    if ((kind != kChartKindOption && kind != kChartKindFutures) || key.size() <= 2)
        return std::string(key);
    std::string out(key.substr(0, 2));
    out.push_back(kind == kChartKindOption ? '.' : '\\');
    out += key.substr(2);
    return out;
}

std::optional<CChartCompositeKey> SplitCompositeKey(std::string_view key) {
    std::string_view parts[6];
    std::string_view rest = key;
    for (int i = 0; i < 5; ++i) {
        const size_t us = rest.find('_');
        if (us == std::string_view::npos) return std::nullopt;
        parts[i] = rest.substr(0, us);
        rest.remove_prefix(us + 1);
    }
    parts[5] = rest;  // only its first character is read

    CChartCompositeKey k;
    k.multiplier1 = std::string(parts[0].substr(0, 14));
    k.otherTicker = std::string(parts[1].substr(0, 30));
    k.multiplier2 = std::string(parts[2].substr(0, 14));
    k.ticker = std::string(parts[3].substr(0, 30));
    // atoi of at most a few digits: a long run of digits must not overflow.
    const std::string minutes(parts[4].substr(0, 9));
    k.barMinutes = std::atoi(minutes.c_str());
    k.priceKind = parts[5].empty() ? '\0' : parts[5].front();
    return k;
}

char CompositeRequestLetter(const CChartCompositeKey& k) {
    switch (k.priceKind) {
        case '0': return 'S';
        case '1': return 'B';
        case '3': return k.otherTicker.empty() ? 'V' : 'W';
        default: return 'N';
    }
}

std::optional<std::string> ChartLiveFrame(std::string_view key, int kind, bool user) {
    const int dataKind = LiveDataKind(kind);
    if (dataKind == 0 || !IsSendableKey(key)) return std::nullopt;
    std::string body{user ? 'A' : 'a', ',', static_cast<char>('0' + dataKind), ',', '0', ','};
    body += key;
    return Wrap(std::move(body));
}

std::optional<std::string> ChartPreambleFrame(std::string_view key) {
    if (!IsSendableKey(key)) return std::nullopt;
    return Wrap("d,1,1," + std::string(key));
}

std::optional<std::string> ChartHistoryFrame(std::string_view historyKey, int period) {
    if (!IsSendableKey(historyKey)) return std::nullopt;
    const char* head = period <= 5 ? "A,1,1," : period == 30 ? "A,9,0," : "A,2,0,";
    return Wrap(head + std::string(historyKey));
}

std::optional<std::string> ChartHistoryUpdateFrame(std::string_view historyKey, int period,
                                                   const CChartSingleQuote& lastBar) {
    if (!IsSendableKey(historyKey)) return std::nullopt;
    const char* head;
    if (period <= 5)
        head = "A,8,0,";
    else if (period == 30)
        head = "A,A,0,";
    else
        return std::nullopt;
    return Wrap(head + std::string(historyKey) + DateTimeSuffix(lastBar));
}

std::optional<std::string> ChartCompositeFrame(std::string_view compositeKey, int period,
                                               const CChartSingleQuote* lastBar) {
    if (!IsSendableKey(compositeKey)) return std::nullopt;
    const auto k = SplitCompositeKey(compositeKey);
    if (!k) return std::nullopt;
    const char letter = CompositeRequestLetter(*k);
    const std::string seconds = std::to_string(static_cast<long long>(period) * 60);

    std::string body = "A,F,1,";
    body.push_back(letter);
    if (letter == 'V') {
        body += k->ticker + ",,,," + seconds;
    } else {
        body += k->otherTicker + ',' + k->ticker + ',' + k->multiplier1 + ',' + k->multiplier2 +
                ',' + seconds;
    }
    body.push_back(',');
    body += compositeKey;
    if (lastBar != nullptr) body += DateTimeSuffix(*lastBar) + ":01";
    return Wrap(std::move(body));
}

std::optional<std::string> ChartCancelFrame(std::string_view key, int kind) {
    char dataKind;
    switch (kind) {
        case kChartKindStock: dataKind = '1'; break;
        case kChartKindOption: dataKind = '3'; break;
        case kChartKindFutures: dataKind = '5'; break;
        case kChartKindFuturesDepth: dataKind = '6'; break;
        default: return std::nullopt;
    }
    if (!IsSendableKey(key)) return std::nullopt;
    std::string body{'D', ',', dataKind, ',', '0', ','};
    body += key;
    return Wrap(std::move(body));
}

void UnpackChartDigits(const unsigned char* bytes, std::string& out, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const unsigned b = bytes[i];
        if (b < 160) {
            const unsigned v = (b - 8u) & 0xFFu;
            out.push_back(static_cast<char>('0' + v / 10));
            out.push_back(static_cast<char>('0' + v % 10));
        } else if (b < 180) {
            out.push_back('-');
            out.push_back(static_cast<char>(b - 112));
        } else if (b < 200) {
            out.push_back(static_cast<char>(b - 132));
            out.push_back('.');
        } else if (b < 220) {
            out.push_back('-');
        } else {
            out.push_back('.');
            out.push_back(static_cast<char>(b - 172));
        }
    }
}

int DecodeChartReply(std::string_view frame, std::string& text) {
    text.clear();
    if (frame.empty() || frame.front() != kFrameSoh) return kChartReplyRefused;

    // The body is capped one short of the maximum so that the closing ETX always fits;
    // decoding goes on past the cap so the result does not depend on it.
    const auto put = [&text](char c) {
        if (text.size() < kChartReplyTextMax - 1) text.push_back(c);
    };
    const auto finish = [&text](int result) {
        text.push_back(kFrameEtx);
        return result;
    };
    const auto at = [&frame](size_t i) -> unsigned char {
        return i < frame.size() ? static_cast<unsigned char>(frame[i]) : 0;
    };

    // Key, date and time are copied as they are; separators become commas.
    int separators = 0;
    size_t i = 0;
    while (separators < 3) {
        const unsigned char b = at(i);
        if (b == static_cast<unsigned char>(kChartSep)) {
            put(',');
            ++separators;
            ++i;
            continue;
        }
        if (separators == 1 && (b == '@' || b == '*' || b == '$') &&
            at(i + 1) == static_cast<unsigned char>(kChartSep) &&
            at(i + 2) == static_cast<unsigned char>(kFrameEtx)) {
            // The marker survives a cut key: readers look for it just before the ETX.
            if (text.size() > kChartReplyTextMax - 2) text.resize(kChartReplyTextMax - 2);
            text.push_back(static_cast<char>(b));
            return finish(b == '@' ? kChartReplyEnd : b == '*' ? kChartReplyNoData : kChartReplyRefused);
        }
        if (b == 0 || b == static_cast<unsigned char>(kFrameEtx)) return finish(kChartReplyRefused);
        put(static_cast<char>(b));
        ++i;
    }

    // The numbers: each group up to a separator or the ETX is packed. The ETX closes the
    // last field, so it counts with the separators: a bar has eight fields either way,
    // whether or not the server puts a separator before the ETX.
    std::string digits;
    while (true) {
        if (separators > 8) return finish(kChartReplyData);
        const size_t start = i;
        while (at(i) != 0 && at(i) != static_cast<unsigned char>(kChartSep) &&
               at(i) != static_cast<unsigned char>(kFrameEtx))
            ++i;
        digits.clear();
        UnpackChartDigits(reinterpret_cast<const unsigned char*>(frame.data()) + start, digits,
                          i - start);
        for (char c : digits) put(c);
        const unsigned char end = at(i);
        if (end == 0) break;  // cut short: no closing byte
        ++separators;
        ++i;
        if (end == static_cast<unsigned char>(kFrameEtx)) break;  // what follows is not ours
        put(',');
    }
    return finish(separators >= 8 ? kChartReplyData : kChartReplyRefused);
}
