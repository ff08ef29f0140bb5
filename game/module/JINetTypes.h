// How the shared enums and records travel: enums as range-checked bytes, records field by field
// in declaration order (see engine/net/NetSerialization.h for the encodings).
#pragma once

#include "engine/net/NetSerialization.h"
#include "game/module/JITypes.h"

constexpr uint32 NetEnumCount(EJIDir) { return EJIDirMax + 1; }
constexpr uint32 NetEnumCount(EJITeam) { return EJITeamMax + 1; }
constexpr uint32 NetEnumCount(EJIPhase) { return EJIPhaseMax + 1; }
constexpr uint32 NetEnumCount(EJIItem) { return EJIItemMax + 1; }
constexpr uint32 NetEnumCount(EJIMoveKind) { return EJIMoveKindMax + 1; }

inline void NetSerialize(FNetArchive& Ar, FJIMoveState& V) {
    Ar << V.From << V.To << V.Kind << V.Facing << V.Duration << V.Seq;
}
inline void NetSerialize(FNetArchive& Ar, FJIBombState& V) {
    Ar << V.Id << V.Tile << V.ExplodeAt << V.Range << V.Team;
}
inline void NetSerialize(FNetArchive& Ar, FJIPickup& V) {
    Ar << V.Id << V.Tile << V.Item << V.LandAt << V.From;
}
inline void NetSerialize(FNetArchive& Ar, FJIResultRow& V) {
    Ar << V.Name << V.Team << V.Freezes << V.Saves << V.bFrozen;
}
inline void NetSerialize(FNetArchive& Ar, FJIRankRow& V) { Ar << V.Name << V.Wins << V.Games; }
// These two codecs write exactly the fields the rows' operator== compares, none a float, so rows
// that compare equal encode alike.
template <>
struct TNetValueEncoded<FJIResultRow> : std::true_type {};
template <>
struct TNetValueEncoded<FJIRankRow> : std::true_type {};
