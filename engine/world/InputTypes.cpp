/*
 * Defines the named key constants and answers questions about a key from one static table. The
 * table holds just the keys whose display text or character differs from their name, so a lookup
 * that finds no row is normal and falls back to the key name, to "not a mouse button" or to no
 * character. Letters are handled apart from the table by arithmetic on their single-character
 * name. A new key with a special label, a character or a mouse role needs a row there as well as
 * its constant.
 */
#include "engine/world/InputTypes.h"

namespace EKeys {
const FKey Left("Left"), Right("Right"), Up("Up"), Down("Down");
const FKey SpaceBar("SpaceBar"), Enter("Enter"), Escape("Escape"), BackSpace("BackSpace"), Tab("Tab"),
    Delete("Delete");
const FKey LeftShift("LeftShift"), RightShift("RightShift"), LeftControl("LeftControl"),
    RightControl("RightControl"), LeftAlt("LeftAlt"), RightAlt("RightAlt");
const FKey LeftMouseButton("LeftMouseButton"), RightMouseButton("RightMouseButton"),
    MiddleMouseButton("MiddleMouseButton"), ThumbMouseButton("ThumbMouseButton"),
    ThumbMouseButton2("ThumbMouseButton2");
const FKey MouseScrollUp("MouseScrollUp"), MouseScrollDown("MouseScrollDown"), PageUp("PageUp"),
    PageDown("PageDown"), Home("Home"), End("End");
const FKey F1("F1"), F2("F2"), F3("F3"), F4("F4"), F5("F5"), F6("F6"), F7("F7"), F8("F8"), F9("F9"), F10("F10"),
    F11("F11"), F12("F12");
const FKey A("A"), B("B"), C("C"), D("D"), E("E"), F("F"), G("G"), H("H"), I("I"), J("J"), K("K"), L("L"),
    M("M"), N("N"), O("O"), P("P"), Q("Q"), R("R"), S("S"), T("T"), U("U"), V("V"), W("W"), X("X"), Y("Y"),
    Z("Z");
const FKey Zero("Zero"), One("One"), Two("Two"), Three("Three"), Four("Four"), Five("Five"), Six("Six"),
    Seven("Seven"), Eight("Eight"), Nine("Nine");
const FKey Hyphen("Hyphen"), Equals("Equals"), Comma("Comma"), Period("Period"), Slash("Slash"),
    Semicolon("Semicolon"), Apostrophe("Apostrophe"), LeftBracket("LeftBracket"), RightBracket("RightBracket"),
    Backslash("Backslash"), Tilde("Tilde");
}  // namespace EKeys

namespace {

// One row of key facts; Name must match the spelling given to the key's constant, because it is
// the only link between the two.
struct FKeyInfo {
    const char* Name;
    const char* DisplayName;
    // Zero means the key types no character, and GetCodesFromKey then skips the row.
    uint32 Char;
    bool bMouse;
};

// Keys whose display name or character is not the key name itself.
const FKeyInfo KeyTable[] = {
    {"SpaceBar", "Space Bar", ' ', false},
    {"Enter", "Enter", 0, false},
    {"BackSpace", "Backspace", 0, false},
    {"LeftShift", "Left Shift", 0, false},
    {"RightShift", "Right Shift", 0, false},
    {"LeftControl", "Left Ctrl", 0, false},
    {"RightControl", "Right Ctrl", 0, false},
    {"LeftAlt", "Left Alt", 0, false},
    {"RightAlt", "Right Alt", 0, false},
    {"LeftMouseButton", "Left Mouse Button", 0, true},
    {"RightMouseButton", "Right Mouse Button", 0, true},
    {"MiddleMouseButton", "Middle Mouse Button", 0, true},
    {"ThumbMouseButton", "Thumb Mouse Button", 0, true},
    {"ThumbMouseButton2", "Thumb Mouse Button 2", 0, true},
    {"MouseScrollUp", "Mouse Wheel Up", 0, true},
    {"MouseScrollDown", "Mouse Wheel Down", 0, true},
    {"PageUp", "Page Up", 0, false},
    {"PageDown", "Page Down", 0, false},
    {"Zero", "0", '0', false},
    {"One", "1", '1', false},
    {"Two", "2", '2', false},
    {"Three", "3", '3', false},
    {"Four", "4", '4', false},
    {"Five", "5", '5', false},
    {"Six", "6", '6', false},
    {"Seven", "7", '7', false},
    {"Eight", "8", '8', false},
    {"Nine", "9", '9', false},
    {"Hyphen", "-", '-', false},
    {"Equals", "=", '=', false},
    {"Comma", ",", ',', false},
    {"Period", ".", '.', false},
    {"Slash", "/", '/', false},
    {"Semicolon", ";", ';', false},
    {"Apostrophe", "'", '\'', false},
    {"LeftBracket", "[", '[', false},
    {"RightBracket", "]", ']', false},
    {"Backslash", "\\", '\\', false},
    {"Tilde", "`", '`', false},
};

// Scans the table linearly and returns null for keys without a row, such as F1 or Left.
const FKeyInfo* FindInfo(const FName& Name) {
    for (const FKeyInfo& Info : KeyTable)
        if (Name == FName(Info.Name)) return &Info;
    return nullptr;
}

}  // namespace

// The long or short choice is ignored: SpaceBar gives "Space Bar" either way, and F1, having no
// row, gives "F1".
FString FKey::GetDisplayName(bool) const {
    const FKeyInfo* Info = FindInfo(KeyName);
    return Info ? FString(Info->DisplayName) : KeyName.ToString();
}

bool FKey::IsMouseButton() const {
    const FKeyInfo* Info = FindInfo(KeyName);
    return Info && Info->bMouse;
}

FInputKeyManager& FInputKeyManager::Get() {
    static FInputKeyManager Manager;
    return Manager;
}

// Both outputs receive the same pointer, or both stay null when the key has no character. The
// pointers lead into static arrays, so they remain valid after the call and callers must not free
// them.
void FInputKeyManager::GetCodesFromKey(const FKey& Key, const uint32*& KeyCode, const uint32*& CharCode) const {
    KeyCode = nullptr;
    CharCode = nullptr;
    // Stable storage for the returned pointers: one code per table row and per letter.
    static uint32 Letters[26];
    static uint32 TableChars[sizeof(KeyTable) / sizeof(KeyTable[0])];
    const FString& Name = Key.GetFName().ToString();
    if (Name.Len() == 1 && Name[0] >= 'A' && Name[0] <= 'Z') {
        // For "C" the slot is 67 - 65 = 2 and the stored code is 67.
        Letters[Name[0] - 'A'] = static_cast<uint32>(Name[0]);
        CharCode = KeyCode = &Letters[Name[0] - 'A'];
        return;
    }
    if (Name.Len() == 1 && Name[0] >= 'a' && Name[0] <= 'z') {
        // A lower-case name shares the capital's slot and code: "c" also writes 67 into slot 2, so
        // earlier pointers still read the same value.
        Letters[Name[0] - 'a'] = static_cast<uint32>(Name[0] - 'a' + 'A');
        CharCode = KeyCode = &Letters[Name[0] - 'a'];
        return;
    }
    for (size_t I = 0; I < sizeof(KeyTable) / sizeof(KeyTable[0]); ++I) {
        // The Char test comes first, so Enter and the mouse rows never match and leave both
        // outputs null.
        if (KeyTable[I].Char && Key.GetFName() == FName(KeyTable[I].Name)) {
            TableChars[I] = KeyTable[I].Char;
            CharCode = KeyCode = &TableChars[I];
            return;
        }
    }
}
