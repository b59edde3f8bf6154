// The sample region's road network, written once for a whole test suite into a folder of its own
// (its map data under "\MapData"); each test points the device root at it.
#pragma once

#include "platform/files/tests/TempRoot.h"
#include "tools/mkdevice/Networks.h"

#include <gtest/gtest.h>

class SampleRegionTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        root = new TempRoot();
        mkdev::BuildSampleRegion().Write(root->Path() + "/MapData/MRData");
    }
    static void TearDownTestSuite() {
        delete root;
        root = nullptr;
    }
    static inline TempRoot* root = nullptr;
};
