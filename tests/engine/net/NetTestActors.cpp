#include "tests/engine/net/NetTestActors.h"

static const TRemoteFunction RpcMulticastEvent("ATestRecordActor.MulticastEvent", ERemoteCall::Multicast,
                                               &ATestRecordActor::MulticastEvent_Implementation);
void ATestRecordActor::MulticastEvent(const FString& Text, ETestPhase P, AActor* Who) {
    RpcMulticastEvent.Call(this, Text, P, Who);
}

static const TRemoteFunction RpcServerRequest("ATestPawn.ServerRequest", ERemoteCall::Server,
                                              &ATestPawn::ServerRequest_Implementation);
void ATestPawn::ServerRequest(const FString& What, ETestPhase P) { RpcServerRequest.Call(this, What, P); }

static const TRemoteFunction RpcClientMove("ATestPawn.ClientMove", ERemoteCall::Client,
                                           &ATestPawn::ClientMove_Implementation);
void ATestPawn::ClientMove(FIntPoint To) { RpcClientMove.Call(this, To); }

static const TRemoteFunction RpcServerTiles("ATestPawn.ServerTiles", ERemoteCall::Server,
                                            &ATestPawn::ServerTiles_Implementation);
void ATestPawn::ServerTiles(const TArray<FIntPoint>& Tiles) { RpcServerTiles.Call(this, Tiles); }
