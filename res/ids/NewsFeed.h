#pragma once
// The news window's own text (apart from ResourceIds.h: only the window and its table read it).
#include <cstdint>

inline constexpr uint32_t IDS_NEWS_NO_FEED = 61987;   // why the headline list stays empty
