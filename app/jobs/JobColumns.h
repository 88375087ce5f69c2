#pragma once

#include "TableCatalogue.h"

namespace tintor
{

// Physical column positions of the Job table; the FavJob table has positions 0 to 55 with the same
// meaning. Rows are read by position, so the order is part of the table format.
namespace JobColumns
{

constexpr int Nr = 0;
constexpr int Job = 1;
constexpr int Startdate = 2;
constexpr int Starttime = 3;
constexpr int Enddate = 4;
constexpr int Endtime = 5;
constexpr int Code = 6;
constexpr int Log = 7;
constexpr int Stripenr1 = 8; // .. 11
constexpr int Relativ = 12;
constexpr int Paperlength = 13;
constexpr int Stripecolor1 = 14; // .. 17
constexpr int Sysfield1 = 18; // .. 21
constexpr int Sysref1 = 22; // .. 25
constexpr int CMYK = 26;
constexpr int Syspos1 = 27; // .. 30
constexpr int EqualStripe1 = 31; // .. 34
constexpr int SpecRef1 = 35; // .. 38
constexpr int Paper = 39;
constexpr int PrealarmStd = 40;
constexpr int AlarmStd = 41;
constexpr int Prealarm = 42;
constexpr int Alarm = 43;
constexpr int Comment = 44;
constexpr int Fieldcount1 = 45; // .. 48
constexpr int FullField = 49;
constexpr int Smooth = 50;
constexpr int Selected = 51;
constexpr int Timer1 = 52; // .. 55
constexpr int FieldMemo1 = 56; // .. 60
constexpr int InfoAll = 61;

constexpr int JobColumnCount = kJobColumnCount;
constexpr int FavJobColumnCount = kFavJobColumnCount;

} // namespace JobColumns

} // namespace tintor
