// Viewer messages: what a page may send, what each becomes in the platform's input, and garbage.
#include <gtest/gtest.h>

#include <set>

#include "engine/stream/ViewerMessage.h"

namespace {
// The position found here is the byte a key message carries, so a row's place in the table is part
// of the message format. A missing code gives -1, which a cast to uint8 would turn into 255, so
// the key table test checks the codes used below for >= 0.
int32 KeyIndex(const char* Code) {
    const TArray<FViewerKeyRow>& Table = GetViewerKeyTable();
    for (int32 I = 0; I < Table.Num(); ++I)
        if (FString(Table[I].Code) == Code) return I;
    return -1;
}

// One expected event. A mouse move is compared by X and Y only and a key by Key and Event only, so
// the other fields of each row are fillers.
struct FExpected {
    FPlatformInputEvent::EKind Kind;
    const char* Key;  // null for a mouse move
    EInputEvent Event;
    double X, Y;
};

// Runs both stages, bytes to message and message to events. EXPECT is used because ASSERT needs a
// function that returns void, so after a failed decode the conversion still runs on whatever
// Message holds.
TArray<FPlatformInputEvent> Decode(std::vector<uint8> Bytes, int32 Width = 1280, int32 Height = 720) {
    FViewerMessage Message;
    FString Error;
    EXPECT_TRUE(DecodeViewerMessage(Bytes.data(), Bytes.size(), Message, Error)) << *Error;
    TArray<FPlatformInputEvent> Events;
    ToPlatformInputEvents(Message, Width, Height, Events);
    return Events;
}
}  // namespace

TEST(ViewerMessage, KeyTableNamesEachPageCodeOnceAndFitsAByte) {
    std::set<std::string> Codes;
    for (const FViewerKeyRow& Row : GetViewerKeyTable()) {
        // insert gives false in second when the code is already in the set, which is how a
        // duplicate row shows.
        EXPECT_TRUE(Codes.insert(Row.Code).second) << Row.Code;
        EXPECT_TRUE(FKey(Row.Key).IsValid());
    }
    // An index travels as one byte, 0 to 255, so row 257 could not be named by any message.
    EXPECT_LE(GetViewerKeyTable().Num(), 256);
    for (const char* Code : {"ArrowUp", "ArrowDown", "ArrowLeft", "ArrowRight", "Space", "Enter", "Escape",
                             "Backspace", "Tab", "ShiftLeft", "ControlLeft", "KeyQ", "Digit1", "F1", "F2"})
        EXPECT_GE(KeyIndex(Code), 0) << Code;
}

TEST(ViewerMessage, EachTypeBecomesTheWindowsEvents) {
    using K = FPlatformInputEvent::EKind;
    const uint8 Up = uint8(KeyIndex("ArrowUp")), Shift = uint8(KeyIndex("ShiftLeft"));
    // Byte 0 picks the type: 1 key, 2 move, 3 button, 4 wheel. Coordinates are two bytes, low byte
    // first: 0x10, 0x01 is 0x0110 = 272. The wheel byte is signed, so 0xfe is -2 and gives two
    // press and release pairs. Buttons and the wheel move the pointer first, so that their key
    // events happen at the place sent.
    const struct {
        std::vector<uint8> Bytes;
        std::vector<FExpected> Events;
    } Cases[] = {
        {{1, Up, 1}, {{K::Key, "Up", IE_Pressed, 0, 0}}},
        {{1, Up, 0}, {{K::Key, "Up", IE_Released, 0, 0}}},
        {{1, Shift, 2}, {{K::Key, "LeftShift", IE_Repeat, 0, 0}}},
        {{2, 0x10, 0x01, 0x20, 0x00}, {{K::MouseMove, nullptr, IE_Pressed, 272, 32}}},
        // Beyond the frame (a viewer still on the frame before a resize): clamped into it.
        {{2, 0x00, 0x10, 0x00, 0x10}, {{K::MouseMove, nullptr, IE_Pressed, 1279, 719}}},
        {{3, 0, 1, 5, 0, 6, 0},
         {{K::MouseMove, nullptr, IE_Pressed, 5, 6}, {K::Key, "LeftMouseButton", IE_Pressed, 0, 0}}},
        {{3, 2, 0, 5, 0, 6, 0},
         {{K::MouseMove, nullptr, IE_Pressed, 5, 6}, {K::Key, "RightMouseButton", IE_Released, 0, 0}}},
        {{3, 4, 1, 0, 0, 0, 0},
         {{K::MouseMove, nullptr, IE_Pressed, 0, 0}, {K::Key, "ThumbMouseButton2", IE_Pressed, 0, 0}}},
        {{4, 1, 7, 0, 8, 0},
         {{K::MouseMove, nullptr, IE_Pressed, 7, 8},
          {K::Key, "MouseScrollUp", IE_Pressed, 0, 0},
          {K::Key, "MouseScrollUp", IE_Released, 0, 0}}},
        {{4, 0xfe, 7, 0, 8, 0},
         {{K::MouseMove, nullptr, IE_Pressed, 7, 8},
          {K::Key, "MouseScrollDown", IE_Pressed, 0, 0},
          {K::Key, "MouseScrollDown", IE_Released, 0, 0},
          {K::Key, "MouseScrollDown", IE_Pressed, 0, 0},
          {K::Key, "MouseScrollDown", IE_Released, 0, 0}}},
    };
    for (const auto& Case : Cases) {
        const TArray<FPlatformInputEvent> Events = Decode(Case.Bytes);
        // Stops the test on a wrong count, since the loop below indexes Events by the expected
        // size.
        ASSERT_EQ(Events.Num(), int32(Case.Events.size())) << int(Case.Bytes[0]);
        for (size_t I = 0; I < Case.Events.size(); ++I) {
            const FExpected& E = Case.Events[I];
            EXPECT_EQ(Events[I].Kind, E.Kind);
            if (E.Kind == K::MouseMove) {
                EXPECT_EQ(Events[I].Mouse.X, E.X);
                EXPECT_EQ(Events[I].Mouse.Y, E.Y);
            } else {
                EXPECT_EQ(Events[I].Key, FKey(E.Key));
                EXPECT_EQ(Events[I].Event, E.Event);
            }
        }
    }
}

TEST(ViewerMessage, GarbageIsRefusedWithAReason) {
    // The first index past the table, so the smallest one that has to be refused.
    const uint8 Keys = uint8(GetViewerKeyTable().Num());
    // Sizes must match exactly, both short and long. Coordinates are refused by value too: 4096 is
    // clamped in the test above, but 8192 is an error. 0xf7 is -9 as a signed byte, the mirror of
    // the 9 steps up.
    const std::vector<uint8> Garbage[] = {
        {},                     // empty
        {0},                    // no type 0
        {5, 0, 0},              // unknown type
        {255},                  // unknown type
        {1, 0},                 // short key
        {1, 0, 1, 0},           // long key
        {1, Keys, 1},           // key past the table
        {1, 0, 3},              // unknown key state
        {2, 0, 0, 0},           // short move
        {2, 0x00, 0x20, 0, 0},  // x of 8192
        {2, 0, 0, 0xff, 0xff},  // y of 65535
        {3, 5, 1, 0, 0, 0, 0},  // button 5
        {3, 0, 2, 0, 0, 0, 0},  // button state 2
        {4, 0, 0, 0, 0, 0},     // no wheel steps
        {4, 9, 0, 0, 0, 0},     // too many steps up
        {4, 0xf7, 0, 0, 0, 0},  // too many steps down
        {4, 1, 0, 0, 0, 0, 0},  // long wheel
    };
    for (const std::vector<uint8>& Bytes : Garbage) {
        // Fresh for each case, so a reason left by an earlier one cannot satisfy the check on
        // Error.
        FViewerMessage Message;
        FString Error;
        EXPECT_FALSE(DecodeViewerMessage(Bytes.data(), Bytes.size(), Message, Error))
            << (Bytes.empty() ? -1 : int(Bytes[0])) << " of " << Bytes.size() << " bytes";
        EXPECT_FALSE(Error.IsEmpty());
    }
}
