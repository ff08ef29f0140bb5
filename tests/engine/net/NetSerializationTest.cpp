#include <gtest/gtest.h>

#include "engine/net/NetProtocol.h"
#include "engine/net/NetSerialization.h"

namespace {
enum class ETestDir : uint8 { Down, Left, Up, Right };
constexpr uint32 NetEnumCount(ETestDir) { return 4; }

struct FTestRecord {
    FIntPoint Tile;
    ETestDir Dir = ETestDir::Down;
    float Duration = 0.f;
    uint16 Seq = 0;
    FString Name;
    FVector From;
    bool operator==(const FTestRecord&) const = default;
};
void NetSerialize(FNetArchive& Ar, FTestRecord& R) {
    Ar << R.Tile << R.Dir << R.Duration << R.Seq << R.Name << R.From;
}

template <class T>
T RoundTrip(const T& In) {
    TArray<uint8> Bytes = NetEncode(In);
    FNetArchive Ar(Bytes.data(), Bytes.Num());
    T Out{};
    NetSerialize(Ar, Out);
    EXPECT_FALSE(Ar.IsError()) << *Ar.GetError();
    EXPECT_TRUE(Ar.AtEnd());
    return Out;
}
}  // namespace

TEST(NetSerialization, ValuesSurviveTheTrip) {
    EXPECT_EQ(RoundTrip<int32>(-2147483647 - 1), -2147483647 - 1);
    EXPECT_EQ(RoundTrip<int32>(2147483647), 2147483647);
    EXPECT_EQ(RoundTrip<uint32>(0xFFFFFFFFu), 0xFFFFFFFFu);
    EXPECT_EQ(RoundTrip<uint16>(65535), 65535);
    EXPECT_EQ(RoundTrip<float>(-1.5e-7f), -1.5e-7f);
    EXPECT_EQ(RoundTrip<FString>("P\xC3\xA9nguin"), FString("P\xC3\xA9nguin"));
    const FTestRecord R{{-3, 70000}, ETestDir::Right, 0.25f, 65535, "Bob", FVector(1.4, -2.6, 1e12)};
    const FTestRecord Back = RoundTrip(R);
    EXPECT_EQ(Back.Tile, R.Tile);
    EXPECT_EQ(Back.Dir, ETestDir::Right);
    EXPECT_EQ(Back.Seq, 65535);
    // Vectors travel rounded to whole units and clamped to the int32 range.
    EXPECT_EQ(Back.From.X, 1.0);
    EXPECT_EQ(Back.From.Y, -3.0);
    EXPECT_EQ(Back.From.Z, 2147483647.0);
    const TArray<FTestRecord> Many = {R, FTestRecord{}};
    EXPECT_EQ(RoundTrip(Many), (TArray<FTestRecord>{Back, FTestRecord{}}));
}

TEST(NetSerialization, BadInputSetsTheErrorAndNeverReadsPastTheEnd) {
    struct FCase {
        const char* What;
        TArray<uint8> Bytes;
    };
    const FCase Cases[] = {
        {"enum out of range", {0, 0, 4}},
        {"string longer than the input", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 'a'}},
        {"string over its cap", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x81, 0x40}},
        {"varint of six bytes", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}},
        {"empty", {}},
    };
    for (const FCase& C : Cases) {
        FNetArchive Ar(C.Bytes.data(), C.Bytes.Num());
        FTestRecord R;
        NetSerialize(Ar, R);
        EXPECT_TRUE(Ar.IsError()) << C.What;
        EXPECT_FALSE(Ar.GetError().IsEmpty()) << C.What;
    }
    const uint8 Two = 2;
    FNetArchive BoolAr(&Two, 1);
    bool B = false;
    NetSerialize(BoolAr, B);
    EXPECT_TRUE(BoolAr.IsError()) << "a bool is 0 or 1";

    // An array claiming more elements than bytes fails before allocating them.
    TArray<uint8> Huge = {0xFF, 0xFF, 0x7F};
    FNetArchive Ar(Huge.data(), Huge.Num());
    TArray<int32> Out;
    NetSerialize(Ar, Out);
    EXPECT_TRUE(Ar.IsError());
    EXPECT_TRUE(Out.IsEmpty());
}

TEST(NetProtocol, PacketsSplitIntoMessagesAndBrokenFramingIsRefused) {
    FNetPacketWriter W;
    WriteHello(W, FNetHello{42, "?Name=Bob?Seat"});
    W.BeginMessage(ENetMessage::Join);
    W.EndMessage();
    TArray<uint8> Packet = W.Take();

    TArray<FNetMessageView> Messages;
    FString Error;
    ASSERT_TRUE(SplitPacket(Packet.data(), Packet.Num(), Messages, Error)) << *Error;
    ASSERT_EQ(Messages.Num(), 2);
    FNetHello Hello;
    ASSERT_TRUE(ReadHello(Messages[0], Hello, Error)) << *Error;
    EXPECT_EQ(Hello.NetworkVersion, 42u);
    EXPECT_EQ(Hello.Options, "?Name=Bob?Seat");
    EXPECT_EQ(Messages[1].Type, ENetMessage::Join);

    // A truncated packet, an unknown type, and a hello with the wrong magic.
    Messages.Empty();
    EXPECT_FALSE(SplitPacket(Packet.data(), Packet.Num() - 3, Messages, Error));
    const uint8 Unknown[] = {99, 0};
    EXPECT_FALSE(SplitPacket(Unknown, 2, Messages, Error));
    const uint8 WrongMagic[] = {1, 6, 1, 2, 3, 4, 1, 0};
    Messages.Empty();
    ASSERT_TRUE(SplitPacket(WrongMagic, sizeof(WrongMagic), Messages, Error));
    EXPECT_FALSE(ReadHello(Messages[0], Hello, Error));
}
