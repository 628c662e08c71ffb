// The entry of every test program. It is linked as an object so that it,
// and not the library's default entry for user programs, becomes main().
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
