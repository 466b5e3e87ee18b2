#pragma once
// The order in which an NTFS folder lists its names: ordinal and case-insensitive, each UTF-16
// code unit compared after its simple upper-case mapping (the volume's upcase table). Users of
// this kind of program have always seen their photos in that order, and it is the same on
// every system, so lists, counters and shares agree between copies of one tree.
#include <QString>

// true when a comes before b. Names that differ only in case (possible outside Windows) are
// then ordered by their code units, so the order is total and never depends on the disk.
bool nameLessNtfs(const QString& a, const QString& b);
