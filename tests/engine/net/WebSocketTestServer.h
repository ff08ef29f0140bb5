// A websocket server for tests, over plain TCP on loopback, so that a test decides every frame
// (fragments, close codes, a dropped connection). One client at a time; blocking calls with timeouts.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/sha.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <string>

// The constructor listens at once, so a client may start connecting before Accept is called.
// Accept takes the connection and answers the upgrade; after that the frame methods read and write
// on the same client until Drop. The calls block the test's thread and report failure by returning
// false. Request keeps the header of the latest upgrade, and Client is -1 whenever no connection
// is held.
class FTestWebSocketServer {
public:
    FTestWebSocketServer() {
        Listener = socket(AF_INET, SOCK_STREAM, 0);
        const int One = 1;
        setsockopt(Listener, SOL_SOCKET, SO_REUSEADDR, &One, sizeof(One));
        sockaddr_in Addr{};
        Addr.sin_family = AF_INET;
        // The port stays 0 here, so the system picks a free one at bind; getsockname then reads it
        // back for Url.
        Addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(Listener, reinterpret_cast<sockaddr*>(&Addr), sizeof(Addr));
        listen(Listener, 4);
        socklen_t Length = sizeof(Addr);
        getsockname(Listener, reinterpret_cast<sockaddr*>(&Addr), &Length);
        Port = ntohs(Addr.sin_port);
    }
    ~FTestWebSocketServer() {
        Drop();
        close(Listener);
    }

    std::string Url(const char* Path = "/relay") const {
        return "ws://127.0.0.1:" + std::to_string(Port) + Path;
    }

    // Accepts one client and answers its upgrade request.
    bool Accept(double TimeoutSeconds = 5) {
        if (!WaitReadable(Listener, TimeoutSeconds)) return false;
        Client = accept(Listener, nullptr, nullptr);
        if (Client < 0) return false;
        Request.clear();
        // Reads one byte at a time to stop exactly after the blank line, so that frame bytes
        // following the header stay in the socket for ReadFrame.
        while (Request.find("\r\n\r\n") == std::string::npos) {
            char C;
            if (!ReadExact(&C, 1, TimeoutSeconds)) return false;
            Request += C;
        }
        const std::string KeyName = "Sec-WebSocket-Key: ";
        const size_t At = Request.find(KeyName);
        if (At == std::string::npos) return false;
        const std::string Key =
            Request.substr(At + KeyName.size(), Request.find("\r\n", At) - At - KeyName.size());
        // The websocket handshake proves that the server understood the request: the client's key
        // with this fixed suffix is hashed with SHA-1 and sent back in base64.
        const std::string Accepted = Key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
        unsigned char Digest[SHA_DIGEST_LENGTH];
        SHA1(reinterpret_cast<const unsigned char*>(Accepted.data()), Accepted.size(), Digest);
        unsigned char Encoded[64];
        // The 20-byte digest becomes 28 characters and a terminating zero, which lets Encoded be
        // used as a C string below.
        EVP_EncodeBlock(Encoded, Digest, SHA_DIGEST_LENGTH);
        const std::string Response =
            std::string("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\n") +
            "Connection: Upgrade\r\nSec-WebSocket-Accept: " + reinterpret_cast<char*>(Encoded) + "\r\n\r\n";
        return WriteAll(Response.data(), Response.size());
    }

    // Valid only after Accept has read a request. "GET " takes four characters, so in "GET /relay
    // HTTP/1.1" the next space is at 10 and the path is the 6 characters from 4.
    std::string RequestPath() const { return Request.substr(4, Request.find(' ', 4) - 4); }

    bool SendFrame(unsigned char Opcode, bool bFin, const std::string& Payload) {
        std::string Frame;
        // The top bit marks the last frame of a message: a whole binary message starts with 0x82,
        // an unfinished one with 0x02.
        Frame += static_cast<char>((bFin ? 0x80 : 0) | Opcode);
        if (Payload.size() < 126) {
            Frame += static_cast<char>(Payload.size());
        } else if (Payload.size() < 65536) {
            // Lengths up to 125 fit the second byte. 126 announces two length bytes and 127 eight,
            // high byte first; 70000 is sent as 127 and then 0 0 0 0 0 1 17 112. Server frames
            // carry no mask.
            Frame += static_cast<char>(126);
            Frame += static_cast<char>(Payload.size() >> 8);
            Frame += static_cast<char>(Payload.size() & 255);
        } else {
            Frame += static_cast<char>(127);
            for (int Shift = 56; Shift >= 0; Shift -= 8)
                Frame += static_cast<char>((uint64_t(Payload.size()) >> Shift) & 255);
        }
        Frame += Payload;
        return WriteAll(Frame.data(), Frame.size());
    }
    bool SendBinary(const std::string& Payload) { return SendFrame(2, true, Payload); }
    // Sends a close frame, waits for the client's answer and ends the connection, as a server does.
    bool SendClose(unsigned Code, const std::string& Reason) {
        std::string Payload;
        // The code goes first, high byte first: 4001 becomes 15 and 161, as 15 * 256 + 161 = 4001.
        Payload += static_cast<char>(Code >> 8);
        Payload += static_cast<char>(Code & 255);
        if (!SendFrame(8, true, Payload + Reason)) return false;
        std::string Answer;
        unsigned char Opcode = 0;
        // Discards data messages still on their way. The loop ends at the close frame, a timeout
        // or the end of the stream, and Opcode tells the first from the others.
        while (ReadMessage(Answer, 5, &Opcode)) {
        }
        Drop();
        return Opcode == 8;
    }

    // One frame from the client, unmasked. False on timeout or end of stream.
    bool ReadFrame(unsigned char& Opcode, bool& bFin, std::string& Payload, double TimeoutSeconds = 5) {
        unsigned char Head[2];
        if (!ReadExact(Head, 2, TimeoutSeconds)) return false;
        Opcode = Head[0] & 15;
        bFin = (Head[0] & 0x80) != 0;
        uint64_t Size = Head[1] & 127;
        if (Size >= 126) {
            unsigned char Ext[8];
            const int Count = Size == 126 ? 2 : 8;
            if (!ReadExact(Ext, Count, TimeoutSeconds)) return false;
            Size = 0;
            for (int I = 0; I < Count; ++I) Size = (Size << 8) | Ext[I];
        }
        unsigned char Mask[4] = {0, 0, 0, 0};
        // Without the mask bit the mask stays zero, and the XOR below then changes nothing.
        if ((Head[1] & 0x80) && !ReadExact(Mask, 4, TimeoutSeconds)) return false;
        Payload.assign(Size, '\0');
        if (Size && !ReadExact(Payload.data(), Size, TimeoutSeconds)) return false;
        for (uint64_t I = 0; I < Size; ++I) Payload[I] = static_cast<char>(Payload[I] ^ Mask[I % 4]);
        return true;
    }
    // The next data message (control frames skipped); false on timeout, end or a close frame.
    bool ReadMessage(std::string& Message, double TimeoutSeconds = 5, unsigned char* LastOpcode = nullptr) {
        Message.clear();
        for (;;) {
            unsigned char Opcode;
            bool bFin;
            std::string Payload;
            if (!ReadFrame(Opcode, bFin, Payload, TimeoutSeconds)) return false;
            // Set for each frame, so after a fragmented message it holds 0, the opcode of the last
            // continuation. If no frame arrives, the caller's value is left alone.
            if (LastOpcode) *LastOpcode = Opcode;
            if (Opcode == 8) {
                Message = Payload;
                return false;
            }
            // A ping or pong may come between two fragments; skipping it keeps the part of the
            // message collected so far.
            if (Opcode >= 8) continue;
            Message += Payload;
            if (bFin) return true;
        }
    }

    // Ends the TCP connection without a close frame.
    void Drop() {
        if (Client >= 0) close(Client);
        Client = -1;
    }

    int Port = 0;

private:
    // Also true when the peer has closed; the recv that follows then reports the end.
    static bool WaitReadable(int Fd, double TimeoutSeconds) {
        pollfd P{Fd, POLLIN, 0};
        return poll(&P, 1, static_cast<int>(TimeoutSeconds * 1000)) > 0;
    }
    bool ReadExact(void* Out, size_t Size, double TimeoutSeconds) {
        size_t Got = 0;
        while (Got < Size) {
            // The timeout applies to each wait, not to the whole read, so data that trickles in
            // can take longer in total.
            if (!WaitReadable(Client, TimeoutSeconds)) return false;
            const ssize_t N = recv(Client, static_cast<char*>(Out) + Got, Size - Got, 0);
            if (N <= 0) return false;
            Got += static_cast<size_t>(N);
        }
        return true;
    }
    bool WriteAll(const void* Data, size_t Size) {
        size_t Sent = 0;
        while (Sent < Size) {
            // MSG_NOSIGNAL turns a write to a vanished client into an error return, where SIGPIPE
            // would end the test process. A send may also take only part of the data, hence the
            // loop.
            const ssize_t N = send(Client, static_cast<const char*>(Data) + Sent, Size - Sent, MSG_NOSIGNAL);
            if (N <= 0) return false;
            Sent += static_cast<size_t>(N);
        }
        return true;
    }

    int Listener = -1;
    int Client = -1;
    std::string Request;
};
