/*
 * Test entry point that redirects the data folder to a temporary one before any test runs.
 */
#include "support/TestSupport.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    kestrine::test::useTemporaryDataDir();
    return RUN_ALL_TESTS();
}
