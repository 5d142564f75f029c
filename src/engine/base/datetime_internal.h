#pragma once
// Calendar arithmetic shared by the date files of this module. Private to engine/base.
#include <cstdint>
#include <optional>

namespace engine::datetime_detail {

bool IsLeap(int year);
int MonthDays(int year, int month);  // month 1..12, year unchecked
// nullopt when the date or time is not valid.
std::optional<int64_t> DateToTicks(int year, int month, int day);
std::optional<int64_t> TimeToTicks(int hour, int minute, int second);
// Any out-pointer may be null. dayOfYear counts from 1.
void SplitDate(int64_t ticks, int* year, int* month, int* day, int* dayOfYear);

}  // namespace engine::datetime_detail
