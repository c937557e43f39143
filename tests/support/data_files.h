#pragma once
// Builders for data-file fixtures: a parameter block with sensible coefficients and unit
// lines written as text.

#include <string>
#include <vector>

#include "params/parameter_block.h"

namespace kvo::test {

// N sensors, period 60 min, battery 0.1 V/step, radon coefficient 2.5 and background 10,
// pressure offset 13.25 with zero polynomials, every sensor offering every channel.
ParameterBlock SampleBlock(int sensors);

// Master unit line for a timestamp (day, month, year 2000+yy, h, m, s) and raw fields.
std::string MasterLine(int day, int month, int yy, int h, int mi, int s, int battery = 120,
                       int status = 0, int reset = 0, int ftp = 0, int number = 0);
// Sensor unit line u with the raw fields of the dump layout.
std::string SensorLine(int u, int count, int pluvio = 0, int temp = 0, int press = 0,
                       int supply = 0, int humidity = 0, int flags = 0);

// The data file text: HEADER of units 0..N of `block` (64 lines each), MEASUREMENTS, then the
// blocks (each a vector of N+1 unit lines) separated by empty lines, and END unless `withEnd`
// is false.
std::string DataFileText(const ParameterBlock& block,
                         const std::vector<std::vector<std::string>>& blocks, bool withEnd = true);

}  // namespace kvo::test
