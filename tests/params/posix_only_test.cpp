// What needs a POSIX system: a FIFO.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "common/errors.h"
#include "params/parameter_block.h"
#include "tests/support/temp_dir.h"

namespace kvo {
namespace {

// A FIFO named like a parameter file is refused with its name, never waited on.
TEST(ParameterBlock, AFifoIsNoParameterFile) {
    test::TempDir dir;
    const std::string fifo = (dir / "fifo.par").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ParameterBlock b;
    try {
        b.LoadParameterFile(fifo);
        ADD_FAILURE() << "no error for a FIFO";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("fifo.par"), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace kvo
