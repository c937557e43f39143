// Writes a raw memory dump with plausible values, and optionally its parameter file.
// Usage: gen_dump OUT RECORDS SENSORS [PERIOD_MINUTES] [SEED] [PARAMS.par]

#include <cstdio>
#include <cstdlib>

#include "bench/dump_generator.h"

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr,
                     "usage: gen_dump OUT RECORDS SENSORS [PERIOD_MINUTES] [SEED] [PARAMS.par]\n");
        return 2;
    }
    const int sensors = std::atoi(argv[3]);
    const int period = argc > 4 ? std::atoi(argv[4]) : 15;
    const unsigned seed = argc > 5 ? static_cast<unsigned>(std::atoi(argv[5])) : 1;
    kvo::bench::GenerateDump(argv[1], std::atoll(argv[2]), sensors, period, seed);
    if (argc > 6) kvo::bench::BenchParameters(sensors, period).SaveParameterFile(argv[6]);
    return 0;
}
