#pragma once

// Records and file texts that several tests share.

#include "section.h"

#include <array>
#include <cstring>
#include <string>

// The example section that ships with the program, byte for byte.
inline const std::string kExampleFile = "300,50,1000,450,2000\r\n400,25\r\n";

// Seven values in the exchange order b, dPrime, AsPrime, d, As, fy, fc.
using Values = std::array<double, 7>;

// Written field by field, not through the program's own order table, so that a mistake in that
// table cannot cancel out in a test.
inline SectionParameters recordOf(const Values& v) {
    SectionParameters record{};
    record.b = v[0];
    record.dPrime = v[1];
    record.AsPrime = v[2];
    record.d = v[3];
    record.As = v[4];
    record.fy = v[5];
    record.fc = v[6];
    return record;
}

// Equal bit for bit: tells -0 from 0 and compares NaNs by their payload.
inline bool sameBits(const SectionParameters& a, const SectionParameters& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}
