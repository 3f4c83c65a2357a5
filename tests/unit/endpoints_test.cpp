#include "protocol/endpoints.h"

#include <gtest/gtest.h>

TEST(Endpoints, BuildDefaultsNameTheSimulatedService) {
    const Endpoints& e = CurrentEndpoints();
    EXPECT_EQ(e.loginOrigin, "https://localhost:18441");
    EXPECT_EQ(e.webOrigin, "https://localhost:18442");
    EXPECT_EQ(e.webHost, "localhost:18442");
    EXPECT_EQ(e.pushOrigin, "https://localhost:18443");
    EXPECT_EQ(e.pushHost, "localhost:18443");
    EXPECT_EQ(e.serviceDomain, "localhost");
}
