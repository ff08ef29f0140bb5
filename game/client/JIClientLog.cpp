// The client log: connection events of the relay client, one line each, in "JIClient.log", and the
// same lines on the console, so that a player who started the game from a terminal sees them.
#include "engine/core/FileHelper.h"
#include "engine/core/FileManager.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "game/client/JIGameInstance.h"

FString UJIGameInstance::GetClientLogPath() {
    return FPaths::Combine(FPaths::ProjectLogDir(), "JIClient.log");
}

FString UJIGameInstance::FormatClientLogLine(const FDateTime& UtcTime, const FString& Text) {
    // Texts from the network (close reasons, errors, names) may hold line breaks or stray bytes;
    // escaped like the engine log's, one event stays one line.
    return UtcTime.ToString("[%Y-%m-%d %H:%M:%S.%s UTC] ") + FLog::EscapeLine(Text) + "\r\n";
}

void UJIGameInstance::WriteClientLog(const FString& Text) {
    UE_LOG(LogJIClient, Display, "%s", *Text);
    IFileManager::Get().MakeDirectory(*FPaths::ProjectLogDir(), true);
    FFileHelper::SaveStringToFile(FormatClientLogLine(FDateTime::UtcNow(), Text), *GetClientLogPath(),
                                  EEncodingOptions::ForceUTF8WithoutBOM, nullptr, FILEWRITE_Append);
}
