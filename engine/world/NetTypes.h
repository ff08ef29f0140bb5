// Network roles and modes as the world sees them; engine/net defines the driver and property lists.
#pragma once

#include "engine/core/Containers.h"

enum ENetMode { NM_Standalone, NM_DedicatedServer, NM_ListenServer, NM_Client };

enum ENetRole : uint8 { ROLE_None, ROLE_SimulatedProxy, ROLE_AutonomousProxy, ROLE_Authority };

class UNetDriver;
class FLifetimePropertyList;
class UNetConnection;
