// The game's records as they arrive in property values and remote-call parameters: any bytes must
// decode without crashing, either into a value or into the archive's error state, and a value
// that decoded cleanly must survive another trip through its encoding unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "game/characters/JIPenguin.h"
#include "game/module/JINetTypes.h"

namespace {
template <class T>
void RoundTrip(const uint8_t* Data, size_t Size) {
    T Value{};
    FNetArchive In(Data, static_cast<int32>(Size));
    NetSerialize(In, Value);
    if (In.IsError()) return;
    const TArray<uint8> Once = NetEncode(Value);
    T Again{};
    FNetArchive Reread(Once.data(), Once.Num());
    NetSerialize(Reread, Again);
    if (Reread.IsError() || !Reread.AtEnd() || NetEncode(Again) != Once) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    if (Size == 0) return 0;
    const uint8_t* Rest = Data + 1;
    const size_t RestSize = Size - 1;
    switch (Data[0] % 8) {
        case 0:
            RoundTrip<FJIMoveState>(Rest, RestSize);
            break;
        case 1:
            RoundTrip<TArray<FJIBombState>>(Rest, RestSize);
            break;
        case 2:
            RoundTrip<TArray<FJIPickup>>(Rest, RestSize);
            break;
        case 3:
            RoundTrip<TArray<FJIResultRow>>(Rest, RestSize);
            break;
        case 4:
            RoundTrip<TArray<FJIRankRow>>(Rest, RestSize);
            break;
        case 5:
            RoundTrip<EJIDir>(Rest, RestSize);
            break;
        case 6:
            RoundTrip<EJIMoveKind>(Rest, RestSize);
            break;
        default:
            RoundTrip<TArray<FIntPoint>>(Rest, RestSize);
            break;
    }
    return 0;
}
