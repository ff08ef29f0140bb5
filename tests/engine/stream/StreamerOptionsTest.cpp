// The streamer's command-line options: safe defaults, accepted forms and refused ones.
#include <gtest/gtest.h>

#include "engine/stream/StreamerOptions.h"

// Only the id is given, so every other value checked here is a default that a plain start depends
// on.
TEST(StreamerOptions, DefaultsListenOnLoopbackWithoutTls) {
    FStreamerOptions Options;
    FString Error;
    ASSERT_TRUE(FStreamerOptions::Parse("-PixelStreamingID=Visitor7", Options, Error)) << *Error;
    EXPECT_EQ(Options.Id, "Visitor7");
    EXPECT_EQ(Options.ListenAddress, "127.0.0.1");
    EXPECT_EQ(Options.ListenPort, 8880);
    EXPECT_TRUE(Options.CertFile.IsEmpty());
    EXPECT_EQ(Options.MaxViewers, 4);
    EXPECT_EQ(Options.MaxFPS, 30);
}

TEST(StreamerOptions, GivenValuesAreTaken) {
    FStreamerOptions Options;
    FString Error;
    ASSERT_TRUE(FStreamerOptions::Parse(
        "-PixelStreamingID=A -StreamListen=0.0.0.0:9000 -cert=c.pem -key=k.pem -StreamMaxViewers=2 "
        "-StreamQuality=90 -StreamMaxFPS=15 -StreamPortFile=/tmp/p",
        Options, Error))
        << *Error;
    EXPECT_EQ(Options.ListenAddress, "0.0.0.0");
    EXPECT_EQ(Options.ListenPort, 9000);
    EXPECT_EQ(Options.CertFile, "c.pem");
    EXPECT_EQ(Options.KeyFile, "k.pem");
    EXPECT_EQ(Options.MaxViewers, 2);
    EXPECT_EQ(Options.Quality, 90);
    EXPECT_EQ(Options.MaxFPS, 15);
    EXPECT_EQ(Options.PortFile, "/tmp/p");
    // Parses into the options already filled above. The brackets keep the colons of an IPv6
    // address apart from the one before the port, and are not stored. Port 0 is accepted.
    ASSERT_TRUE(FStreamerOptions::Parse("-StreamListen=[::1]:0", Options, Error)) << *Error;
    EXPECT_EQ(Options.ListenAddress, "::1");
    EXPECT_EQ(Options.ListenPort, 0);
}

// The lines break one rule each: a missing address, a host name, an empty or too large port,
// brackets missing or around IPv4, a certificate or key without its partner, and numbers out of
// range or with trailing text.
TEST(StreamerOptions, MalformedValuesAreRefusedAndChangeNothing) {
    const char* const Bad[] = {
        "-StreamListen=8880",
        "-StreamListen=localhost:8880",
        "-StreamListen=1.2.3.4:",
        "-StreamListen=1.2.3.4:70000",
        "-StreamListen=::1:80",
        "-StreamListen=[1.2.3.4]:80",
        "-cert=c.pem",
        "-key=k.pem",
        "-StreamMaxViewers=0",
        "-StreamMaxViewers=65",
        "-StreamMaxViewers=3x",
        "-StreamQuality=5",
        "-StreamMaxFPS=61",
        "-StreamMaxFPS=-1",
    };
    for (const char* Line : Bad) {
        FStreamerOptions Options;
        // 3 differs from the default of 4, so a parser that resets the options before failing is
        // caught too.
        Options.MaxViewers = 3;
        FString Error;
        EXPECT_FALSE(FStreamerOptions::Parse(Line, Options, Error)) << Line;
        EXPECT_FALSE(Error.IsEmpty()) << Line;
        EXPECT_EQ(Options.MaxViewers, 3) << Line;
    }
}
