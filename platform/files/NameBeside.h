// The name a file takes when it gives way to another of its name in one folder: "NAME(2).EXT",
// "NAME(3).EXT", ..., so that it keeps its kind (the lists that show saved routes, points or
// settings by their ending show it too) and says it is a second copy. The storage switch and the
// device build name the file they keep beside another so, the same way.
#pragma once

#include <functional>
#include <string>

// How far "NAME(2)", "NAME(3)", ... go before a file is said to have no free name beside it.
constexpr int kNameBesideMaxNumber = 999;

// Candidate n (2..kNameBesideMaxNumber) of the names beside name: "NAME(n).EXT", NAME cut as
// NameBeside cuts it; empty when no cut of NAME may stand.
std::u16string NameBesideCandidate(const std::u16string& name, int n,
                                   const std::function<bool(const std::u16string&)>& usableStem = {});

// Whether aside is one of the names beside name: "NAME(n).EXT" for an n from 2 to
// kNameBesideMaxNumber, exactly as NameBesideCandidate(name, n, usableStem) puts it together (the
// number in decimal digits without a leading zero, NAME cut as it cuts it, EXT to the letter).
// Reads the number off aside instead of trying every n, so that a record of many such names reads
// quickly.
bool IsNameBeside(const std::u16string& aside, const std::u16string& name,
                  const std::function<bool(const std::u16string&)>& usableStem = {});

// The first free name beside name: "NAME(n).EXT" for n from 2 up to 999, where EXT is what follows
// the last dot (none for a name without a dot or with one only at its start). Where a candidate
// would pass the 255 bytes that a file name may hold on the disk (HostName.h), NAME is cut by
// whole characters (a surrogate pair stays whole; a byte of another encoding goes alone). taken says whether
// a candidate is in use; usableStem, where given, whether a "NAME(n)" may stand for a file of its kind (a
// kind opened by its stem), NAME being cut further until it may. Empty when no candidate is free.
std::u16string NameBeside(const std::u16string& name, const std::function<bool(const std::u16string&)>& taken,
                          const std::function<bool(const std::u16string&)>& usableStem = {});
