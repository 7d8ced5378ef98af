/*
 * Script date functions over date-time reals: the whole part counts days from 1899-12-30 and the
 * fraction is the time of day. DayOfDate and DateOfDay convert between day numbers and proleptic
 * Gregorian dates. Decode builds on DateOfDay to split a real into RDateParts, and Compose joins a
 * day and a time of day back into one real. Decode and AddMonths first pass values through Sane.
 * Before day 0 the time still counts forward from midnight: Compose subtracts it, and TimeFraction
 * reads its absolute value.
 */
#include "library/Function_Date.h"

#include "platform/Platform_Time.h"
#include "script/Builtin.h"
#include "script/Code_Operator.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace vl {

namespace {

// There are 86,400,000 milliseconds in a day. kOneMs is one millisecond as a fraction of a day,
// about 1.16e-8, and serves as the comparison tolerance.
constexpr int64_t kMsPerDay = 86400000;
constexpr double kOneMs = 1.0 / kMsPerDay;
// Day 0 of the date-time reals, counted from 1970-01-01.
constexpr int64_t kEpochFrom1970 = -25569;

// A date-time split into calendar and clock parts.
struct RDateParts {
  int64_t dp_day = 0; // whole days since 1899-12-30
  // The defaults describe day 0 itself at midnight, matching dp_day.
  int64_t dp_year = 1899;
  int32_t dp_month = 12, dp_day_of_month = 30;
  int32_t dp_hour = 0, dp_minute = 0, dp_second = 0, dp_millisecond = 0;
};

// Under this rule 1900 is not a leap year and 2000 is.
bool IsLeapYear(int64_t y) {
  return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int32_t DaysInMonth(int64_t y, int32_t m) {
  static const int32_t days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // m must be 1 to 12. ValidDate tests the range before calling, and the other callers pass
  // decoded or computed months.
  return m == 2 && IsLeapYear(y) ? 29 : days[m - 1];
}

// Proleptic Gregorian calendar, valid for any year.
int64_t DayOfDate(int64_t y, int64_t m, int64_t d) {
  // Years are counted from March, so the leap day falls at the end of a year. January and February
  // belong to the year before, as months 10 and 11.
  y -= m <= 2;
  // Eras are 400 years of 146097 days, with floor division for negative years.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  // Day of the year counted from 1 March; the 153/5 step gives the running totals of the 31/30
  // month pattern.
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 719468 moves the count to 1970-01-01, then kEpochFrom1970 moves it to 1899-12-30. For example,
  // 1970-01-01 gives y 1969, era 4, yoe 369, doy 306 and doe 135080, so 584388 + 135080 - 719468 =
  // 0, plus 25569 = day 25569.
  return era * 146097 + doe - 719468 - kEpochFrom1970;
}

// The inverse of DayOfDate. For example, day 25569 gives z 719468, era 4, doe 135080, yoe 369, doy
// 306 and mp 10. That yields day 1, month 1 and year 369 + 1600 + 1 = 1970.
void DateOfDay(int64_t day, RDateParts& p) {
  const int64_t z = day + kEpochFrom1970 + 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  p.dp_day = day;
  p.dp_day_of_month = static_cast<int32_t>(doy - (153 * mp + 2) / 5 + 1);
  p.dp_month = static_cast<int32_t>(mp < 10 ? mp + 3 : mp - 9);
  // mp counts months from March, so mp 10 and 11 are January and February of the following year,
  // hence the + (month <= 2).
  p.dp_year = yoe + era * 400 + (p.dp_month <= 2);
}

// Values that are no date at all (NaN, infinities, beyond any calendar) stand for day 0.
double Sane(double v) {
  // The bound of 1e12 days keeps the truncation to int64 and the calendar sums in range.
  return std::isfinite(v) && std::fabs(v) < 1e12 ? v : 0.0;
}

// The fraction that is the time of day, counted forwards from midnight on either side of day 0.
double TimeFraction(double v) {
  // For example, -1.25 gives 0.25, six in the morning of day -1.
  return std::fabs(v - std::trunc(v));
}

RDateParts Decode(double value) {
  const double v = Sane(value);
  // Truncation moves toward zero, so -1.25 is day -1 with 06:00 taken from TimeFraction.
  auto day = static_cast<int64_t>(std::trunc(v));
  // Rounds to the nearest millisecond, so a third of a day reads as 08:00:00.000 rather than
  // 07:59:59.999.
  auto ms = static_cast<int64_t>(std::llround(TimeFraction(v) * kMsPerDay));
  if (ms >= kMsPerDay) { // rounds up to the next midnight
    ms -= kMsPerDay;
    ++day;
  }
  RDateParts p;
  DateOfDay(day, p);
  p.dp_hour = static_cast<int32_t>(ms / 3600000);
  p.dp_minute = static_cast<int32_t>(ms / 60000 % 60);
  p.dp_second = static_cast<int32_t>(ms / 1000 % 60);
  p.dp_millisecond = static_cast<int32_t>(ms % 1000);
  return p;
}

// A day and a time of day (0 to 1, 1 being the next midnight) as one date-time.
double Compose(int64_t day, double time) {
  // A time of exactly 1 comes from 24:00:00 and becomes midnight of the following day.
  if (time >= 1) {
    ++day;
    time = 0;
  }
  // Below day 0 the time is subtracted, so Compose(-1, 0.25) is -1.25, which TimeFraction reads
  // back as 0.25.
  return day >= 0 ? static_cast<double>(day) + time : static_cast<double>(day) - time;
}

double Now() {
  const RLocalTime t = LocalTimeNow();
  const int64_t ms = ((t.lt_hour * 60 + t.lt_minute) * 60 + t.lt_second) * int64_t(1000) + t.lt_millisecond;
  return Compose(DayOfDate(t.lt_year, t.lt_month, t.lt_day), static_cast<double>(ms) / kMsPerDay);
}

// A count of years or months, held to where the calendar arithmetic cannot overflow.
int64_t Count(const RValue& v) {
  // Twelve billion months, even after date_inc_year multiplies by 12, keeps the month sum in
  // AddMonths far inside int64.
  constexpr int64_t kLimit = 12'000'000'000;
  return std::clamp(ArgumentWhole64(v), -kLimit, kLimit);
}

bool ValidDate(int64_t y, int64_t m, int64_t d) {
  // Years run from 1 to 9999, and the month test runs before DaysInMonth. So 2024-02-29 is valid,
  // while 2023-02-29 and month 13 are not.
  return y >= 1 && y <= 9999 && m >= 1 && m <= 12 && d >= 1 && d <= DaysInMonth(y, static_cast<int32_t>(m));
}

bool ValidTime(int64_t h, int64_t mi, int64_t s) {
  // Only 24:00:00 is accepted for hour 24, as the end of a day; 60 seconds never is.
  if (h == 24) return mi == 0 && s == 0;
  return h >= 0 && h <= 23 && mi >= 0 && mi <= 59 && s >= 0 && s <= 59;
}

double TimeOf(int64_t h, int64_t mi, int64_t s) {
  return static_cast<double>(h * 3600 + mi * 60 + s) / 86400.0;
}

// n months after the date, the day cut to the end of a shorter month, the time of day kept.
double AddMonths(double value, int64_t n) {
  const double v = Sane(value);
  RDateParts p;
  DateOfDay(static_cast<int64_t>(std::trunc(v)), p);
  // Months are counted from year 0. For example, 2024-01-31 plus 1 gives 24289, year 2024 and
  // month 2, and the day is cut to 29.
  const int64_t months = p.dp_year * 12 + (p.dp_month - 1) + n;
  // Floor division, so a count of -1 months gives year -1 and month 12.
  const int64_t year = (months >= 0 ? months : months - 11) / 12;
  const auto month = static_cast<int32_t>(months - year * 12 + 1);
  const int64_t day = DayOfDate(year, month, std::min(p.dp_day_of_month, DaysInMonth(year, month)));
  // The time of day is reattached through Compose, so its sign suits the new day.
  return Compose(day, TimeFraction(v));
}

int32_t DayOfYear(const RDateParts& p) {
  return static_cast<int32_t>(p.dp_day - DayOfDate(p.dp_year, 1, 1) + 1);
}

// 0 for Sunday to 6 for Saturday; 1899-12-30 was a Saturday.
int32_t WeekdayIndex(int64_t day) {
  // C++ % keeps the sign, hence the second + 7. Day 0 gives 6 (Saturday) and day -1 gives 5.
  return static_cast<int32_t>(((day + 6) % 7 + 7) % 7);
}

int32_t IsoWeeksInYear(int64_t y) {
  const int32_t jan1 = WeekdayIndex(DayOfDate(y, 1, 1));
  // A year has 53 weeks when 1 January is a Thursday, or a Wednesday in a leap year.
  return jan1 == 4 || (jan1 == 3 && IsLeapYear(y)) ? 53 : 52;
}

// Weeks start on Monday; week 1 is the one holding the year's first Thursday.
int32_t IsoWeek(const RDateParts& p) {
  // Numbers the days Monday 1 to Sunday 7.
  const int32_t isoWeekday = (WeekdayIndex(p.dp_day) + 6) % 7 + 1;
  // For example, 2021-01-01, a Friday (5), is day 1, so (1 - 5 + 10) / 7 = 0. That goes to the
  // last week of 2020, which starts on a Wednesday and is a leap year, so 53.
  const int32_t week = (DayOfYear(p) - isoWeekday + 10) / 7;
  if (week < 1) return IsoWeeksInYear(p.dp_year - 1);
  if (week > IsoWeeksInYear(p.dp_year)) return 1;
  return week;
}

int64_t HourOfYear(const RDateParts& p) {
  return p.dp_hour + (DayOfYear(p) - 1) * int64_t(24);
}

int64_t MinuteOfYear(const RDateParts& p) {
  return p.dp_minute + HourOfYear(p) * 60;
}

double Compare(double a, double b, double tolerance) {
  // Values closer than the tolerance are equal; otherwise the result is 1 or -1 by which is later.
  if (std::fabs(a - b) < tolerance) return 0;
  return a > b ? 1 : -1;
}

double Frac(double v) {
  // Keeps the sign, unlike TimeFraction: -1.25 gives -0.25.
  return v - std::trunc(v);
}

std::string DateText(const RDateParts& p) {
  // Formatting follows the platform's local short date and long time.
  return LocalShortDate(static_cast<int32_t>(p.dp_year), p.dp_month, p.dp_day_of_month);
}

std::string TimeText(const RDateParts& p) {
  return LocalLongTime(p.dp_hour, p.dp_minute, p.dp_second);
}

void date_current_datetime(RCall& c) {
  c.Return(Now());
}

void date_current_date(RCall& c) {
  c.Return(std::trunc(Now()));
}

void date_current_time(RCall& c) {
  c.Return(TimeFraction(Now()));
}

void date_create_datetime(RCall& c) {
  const int64_t y = c.Whole64(0), m = c.Whole64(1), d = c.Whole64(2), h = c.Whole64(3), mi = c.Whole64(4),
                s = c.Whole64(5);
  // Invalid parts leave the call without a result; the same holds for the two creators below.
  if (ValidDate(y, m, d) && ValidTime(h, mi, s)) c.Return(Compose(DayOfDate(y, m, d), TimeOf(h, mi, s)));
}

void date_create_date(RCall& c) {
  const int64_t y = c.Whole64(0), m = c.Whole64(1), d = c.Whole64(2);
  if (ValidDate(y, m, d)) c.Return(double(DayOfDate(y, m, d)));
}

void date_create_time(RCall& c) {
  const int64_t h = c.Whole64(0), mi = c.Whole64(1), s = c.Whole64(2);
  if (ValidTime(h, mi, s)) c.Return(TimeOf(h, mi, s));
}

void date_valid_datetime(RCall& c) {
  c.Return(ValidDate(c.Whole64(0), c.Whole64(1), c.Whole64(2)) &&
                   ValidTime(c.Whole64(3), c.Whole64(4), c.Whole64(5))
               ? 1.0
               : 0.0);
}

void date_valid_date(RCall& c) {
  c.Return(ValidDate(c.Whole64(0), c.Whole64(1), c.Whole64(2)) ? 1.0 : 0.0);
}

void date_valid_time(RCall& c) {
  c.Return(ValidTime(c.Whole64(0), c.Whole64(1), c.Whole64(2)) ? 1.0 : 0.0);
}

void date_inc_year(RCall& c) {
  // Years are added as whole months, so 29 February plus one year lands on 28 February.
  c.Return(AddMonths(c.Real(0), Count(c.Arg(1)) * 12));
}

void date_inc_month(RCall& c) {
  c.Return(AddMonths(c.Real(0), Count(c.Arg(1))));
}

void date_inc_week(RCall& c) {
  // Weeks, days, hours, minutes and seconds are plain real arithmetic, with no calendar or Sane
  // step.
  c.Return(c.Real(0) + double(c.Whole64(1)) * 7);
}

void date_inc_day(RCall& c) {
  c.Return(c.Real(0) + double(c.Whole64(1)));
}

void date_inc_hour(RCall& c) {
  c.Return(c.Real(0) + double(c.Whole64(1)) / 24);
}

void date_inc_minute(RCall& c) {
  c.Return(c.Real(0) + double(c.Whole64(1)) / 1440);
}

void date_inc_second(RCall& c) {
  c.Return(c.Real(0) + double(c.Whole64(1)) / 86400);
}

void date_get_year(RCall& c) {
  c.Return(double(Decode(c.Real(0)).dp_year));
}

void date_get_month(RCall& c) {
  c.Return(Decode(c.Real(0)).dp_month);
}

void date_get_week(RCall& c) {
  c.Return(IsoWeek(Decode(c.Real(0))));
}

void date_get_day(RCall& c) {
  c.Return(Decode(c.Real(0)).dp_day_of_month);
}

void date_get_hour(RCall& c) {
  c.Return(Decode(c.Real(0)).dp_hour);
}

void date_get_minute(RCall& c) {
  c.Return(Decode(c.Real(0)).dp_minute);
}

void date_get_second(RCall& c) {
  c.Return(Decode(c.Real(0)).dp_second);
}

void date_get_weekday(RCall& c) {
  // The + 1 gives Sunday 1 to Saturday 7.
  c.Return(WeekdayIndex(Decode(c.Real(0)).dp_day) + 1);
}

void date_get_day_of_year(RCall& c) {
  c.Return(DayOfYear(Decode(c.Real(0))));
}

void date_get_hour_of_year(RCall& c) {
  c.Return(double(HourOfYear(Decode(c.Real(0)))));
}

void date_get_minute_of_year(RCall& c) {
  c.Return(double(MinuteOfYear(Decode(c.Real(0)))));
}

void date_get_second_of_year(RCall& c) {
  const RDateParts p = Decode(c.Real(0));
  c.Return(double(p.dp_second + MinuteOfYear(p) * 60));
}

void date_year_span(RCall& c) {
  // Spans use average years of 365.25 days and months of 30.4375 days. The span is unsigned, so
  // argument order does not matter.
  c.Return(std::fabs(c.Real(0) - c.Real(1)) / 365.25);
}

void date_month_span(RCall& c) {
  c.Return(std::fabs(c.Real(0) - c.Real(1)) / 30.4375);
}

void date_week_span(RCall& c) {
  c.Return(std::fabs(c.Real(0) - c.Real(1)) / 7);
}

void date_day_span(RCall& c) {
  c.Return(std::fabs(c.Real(0) - c.Real(1)));
}

void date_hour_span(RCall& c) {
  c.Return(std::fabs(c.Real(0) - c.Real(1)) * 24);
}

void date_minute_span(RCall& c) {
  c.Return(std::fabs(c.Real(0) - c.Real(1)) * 1440);
}

void date_second_span(RCall& c) {
  c.Return(std::fabs(c.Real(0) - c.Real(1)) * 86400);
}

void date_compare_datetime(RCall& c) {
  c.Return(Compare(c.Real(0), c.Real(1), kOneMs));
}

void date_compare_date(RCall& c) {
  // Truncated dates differ by whole days, so 0.5 separates equal from unequal.
  c.Return(Compare(std::trunc(c.Real(0)), std::trunc(c.Real(1)), 0.5));
}

void date_compare_time(RCall& c) {
  c.Return(Compare(Frac(c.Real(0)), Frac(c.Real(1)), kOneMs));
}

void date_date_of(RCall& c) {
  c.Return(std::trunc(c.Real(0)));
}

void date_time_of(RCall& c) {
  c.Return(Frac(c.Real(0)));
}

void date_datetime_string(RCall& c) {
  const RDateParts p = Decode(c.Real(0));
  const bool midnight = p.dp_hour == 0 && p.dp_minute == 0 && p.dp_second == 0 && p.dp_millisecond == 0;
  // A value of exactly midnight prints the date alone.
  c.Return(midnight ? DateText(p) : DateText(p) + ' ' + TimeText(p));
}

void date_date_string(RCall& c) {
  c.Return(DateText(Decode(c.Real(0))));
}

void date_time_string(RCall& c) {
  c.Return(TimeText(Decode(c.Real(0))));
}

void date_days_in_month(RCall& c) {
  const RDateParts p = Decode(c.Real(0));
  c.Return(DaysInMonth(p.dp_year, p.dp_month));
}

void date_days_in_year(RCall& c) {
  c.Return(IsLeapYear(Decode(c.Real(0)).dp_year) ? 366 : 365);
}

void date_leap_year(RCall& c) {
  c.Return(IsLeapYear(Decode(c.Real(0)).dp_year) ? 1 : 0);
}

void date_is_today(RCall& c) {
  // Compares the truncated day with today's; both truncate toward zero.
  c.Return(std::trunc(c.Real(0)) == std::trunc(Now()) ? 1 : 0);
}

const RBuiltin kDateFunctions[] = {
    {"date_current_datetime", Builtin<date_current_datetime>, ""},
    {"date_current_date", Builtin<date_current_date>, ""},
    {"date_current_time", Builtin<date_current_time>, ""},
    {"date_create_datetime", Builtin<date_create_datetime>,
     "year:any, month:any, day:any, hour:any, minute:any, second:any"},
    {"date_create_date", Builtin<date_create_date>, "year:any, month:any, day:any"},
    {"date_create_time", Builtin<date_create_time>, "hour:any, minute:any, second:any"},
    {"date_valid_datetime", Builtin<date_valid_datetime>,
     "arg0:any, arg1:any, arg2:any, arg3:any, arg4:any, arg5:any"},
    {"date_valid_date", Builtin<date_valid_date>, "arg0:any, arg1:any, arg2:any"},
    {"date_valid_time", Builtin<date_valid_time>, "arg0:any, arg1:any, arg2:any"},
    {"date_inc_year", Builtin<date_inc_year>, "date, n:any"},
    {"date_inc_month", Builtin<date_inc_month>, "date, n:any"},
    {"date_inc_week", Builtin<date_inc_week>, "date, n:any"},
    {"date_inc_day", Builtin<date_inc_day>, "date, n:any"},
    {"date_inc_hour", Builtin<date_inc_hour>, "date, n:any"},
    {"date_inc_minute", Builtin<date_inc_minute>, "date, n:any"},
    {"date_inc_second", Builtin<date_inc_second>, "date, n:any"},
    {"date_get_year", Builtin<date_get_year>, "arg0"},
    {"date_get_month", Builtin<date_get_month>, "arg0"},
    {"date_get_week", Builtin<date_get_week>, "arg0"},
    {"date_get_day", Builtin<date_get_day>, "arg0"},
    {"date_get_hour", Builtin<date_get_hour>, "arg0"},
    {"date_get_minute", Builtin<date_get_minute>, "arg0"},
    {"date_get_second", Builtin<date_get_second>, "arg0"},
    {"date_get_weekday", Builtin<date_get_weekday>, "arg0"},
    {"date_get_day_of_year", Builtin<date_get_day_of_year>, "arg0"},
    {"date_get_hour_of_year", Builtin<date_get_hour_of_year>, "arg0"},
    {"date_get_minute_of_year", Builtin<date_get_minute_of_year>, "arg0"},
    {"date_get_second_of_year", Builtin<date_get_second_of_year>, "arg0"},
    {"date_year_span", Builtin<date_year_span>, "arg0, arg1"},
    {"date_month_span", Builtin<date_month_span>, "arg0, arg1"},
    {"date_week_span", Builtin<date_week_span>, "arg0, arg1"},
    {"date_day_span", Builtin<date_day_span>, "arg0, arg1"},
    {"date_hour_span", Builtin<date_hour_span>, "arg0, arg1"},
    {"date_minute_span", Builtin<date_minute_span>, "arg0, arg1"},
    {"date_second_span", Builtin<date_second_span>, "arg0, arg1"},
    {"date_compare_datetime", Builtin<date_compare_datetime>, "a, b"},
    {"date_compare_date", Builtin<date_compare_date>, "arg0, arg1"},
    {"date_compare_time", Builtin<date_compare_time>, "arg0, arg1"},
    {"date_date_of", Builtin<date_date_of>, "arg0"},
    {"date_time_of", Builtin<date_time_of>, "arg0"},
    {"date_datetime_string", Builtin<date_datetime_string>, "arg0"},
    {"date_date_string", Builtin<date_date_string>, "arg0"},
    {"date_time_string", Builtin<date_time_string>, "arg0"},
    {"date_days_in_month", Builtin<date_days_in_month>, "arg0"},
    {"date_days_in_year", Builtin<date_days_in_year>, "arg0"},
    {"date_leap_year", Builtin<date_leap_year>, "arg0"},
    {"date_is_today", Builtin<date_is_today>, "arg0"},
};

} // namespace

void Register_Function_Date() {
  RegisterBuiltins(kDateFunctions);
}

} // namespace vl
