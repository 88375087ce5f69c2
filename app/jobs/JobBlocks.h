#pragma once

#include "JobRecipe.h"

#include <QByteArray>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

namespace tintor
{

// The text blocks kept in the blob columns of the Job and FavJob tables: lists of lines, each line
// followed by CR LF (the last one too), written and read as a whole list.
namespace JobBlocks
{

constexpr int StripecolorLines = 64;
constexpr int SysfieldLines = 16;
constexpr int SysrefLines = 64;
constexpr int SysposLines = 64;
constexpr int SpecRefLines = 3968;
constexpr int SpecRefMinimumLines = 3840;
constexpr int SharedLines = 256; // Prealarm, Alarm, Comment, FullField: head-major, 64 per head
constexpr int StatisticsCells = 22;

QByteArray toBlob(const QStringList &lines);
// The same block as text, the form the blob columns keep it in.
QString toText(const QStringList &lines);
// Splits at CR LF, a lone CR or a lone LF; a terminator at the end adds no empty line.
QStringList fromBlob(const QByteArray &blob);

// A block number: decimal digits with an optional leading minus sign, nothing else.
std::optional<int> parseNumber(const QString &line);

// Blocks of one head h (1..4), built from the recipe.
QStringList stripecolor(const JobRecipe &job, int h);
QStringList sysfield(const JobRecipe &job, int h);
QStringList sysref(const JobRecipe &job, int h);
QStringList syspos(const JobRecipe &job, int h);
QStringList specRef(const JobRecipe &job, int h);

// Blocks shared by all heads.
QStringList prealarm(const JobRecipe &job);
QStringList alarm(const JobRecipe &job);
QStringList comment(const JobRecipe &job);
QStringList fullField(const JobRecipe &job);

// One row of the end-of-job statistics: the 13 cells of the colour statistics row followed by the
// 9 cells of the reference row; cell 0 is the head number.
using StatisticsRow = std::array<QString, StatisticsCells>;

// The statistics group of head h for one job end: the header "|R|22|" (R = the statistics grid's
// row count, title row included) and one "|cell|...|cell|" line per row of head h. Empty when no
// row belongs to head h.
QStringList statisticsGroup(const std::vector<StatisticsRow> &rows, int gridRowCount, int h);

// "InfoAll": ";" then each head's scan position followed by ";".
QString infoAll(const JobRecipe &job);
// Takes the integer between the h-th and (h+1)-th ";" as head h's scan position; other values
// keep the head's current position.
void applyInfoAll(const QString &text, JobRecipe &job);

} // namespace JobBlocks

} // namespace tintor
