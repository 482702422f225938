#pragma once
// The main server's answer to an Axe request ("\x01H<table 1..4><symbol>\x03"): one 'h'
// message with five rows of a bid-side and an ask-side entry (a label, a count and a volume),
// the table digit at byte 3 and the symbol up to ':'. The figures follow the symbol and the
// answer's number, so a repeated request shows the table moving.
//
// Pure function: any thread.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The answer, or nullopt for a request that is not a well-formed Axe request.
std::optional<std::string> SimAxeAnswer(std::string_view request, uint64_t answerNo);
