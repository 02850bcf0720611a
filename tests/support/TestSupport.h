#pragma once
// Shared helpers for the core test suites.

#include "util/Error.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#ifndef KESTRINE_TEST_TIME_FACTOR
#define KESTRINE_TEST_TIME_FACTOR 1
#endif

namespace kestrine::test {

/// How many times slower than a plain optimised build this build runs (the
/// sanitizer builds run several-fold slower). Tests that bound time, or that
/// wait for another process to get somewhere, scale by it.
inline constexpr int timeFactor = KESTRINE_TEST_TIME_FACTOR;

/// Points KESTRINE_DATA_DIR at a fresh temporary folder (removed at exit),
/// so no test touches the user's library.
void useTemporaryDataDir();

/// A fresh empty temporary folder for one test.
std::filesystem::path makeTempDir(const std::string& tag);

/// Path of a file under ../shared/fixtures.
std::filesystem::path fixturePath(const std::string& relative);

std::string readFileBytes(const std::filesystem::path& path);
void writeFileBytes(const std::filesystem::path& path, const std::string& bytes);

} // namespace kestrine::test

/// Expects `statement` to throw kestrine::Error whose what() is exactly `message`.
#define EXPECT_THROW_MSG(statement, message)                            \
    do {                                                                \
        try {                                                           \
            statement;                                                  \
            ADD_FAILURE() << "Expected kestrine::Error: " << (message); \
        } catch (const ::kestrine::Error& e_) {                         \
            EXPECT_EQ(std::string(e_.what()), std::string(message));    \
        }                                                               \
    } while (false)
