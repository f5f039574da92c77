#pragma once

// The P2P relay library as the device client calls it. This is our own
// implementation of its call table: a session is a TLS exchange with a relay
// peer (the "MQTT_HOST" parameter, verified against "TRUST_STORE_FILE"),
// which either names the device's direct address (connection type 0) or
// forwards (1); each local server listens on 127.0.0.1 and carries every
// connection made to it to the device port, straight or through a TLS
// connection to the relay peer. It does no other signalling (no MQTT, TURN,
// STUN or DTLS of its own).

#include <cstdint>
#include <map>
#include <string>

struct VORTELL_Session;
struct VORTELL_Server;

// The library's error value, thrown by VORTELL_Open.
enum VORTELL_Error : int {
    VORTELL_ERROR_REFUSED = 1,
    VORTELL_ERROR_PROTOCOL = 2,
    EXC_SESSION_EXCEED_MAX_CLIENT = 20,
};

using VORTELL_LogCallback = void (*)(char* line);

// Opens the session of the device `uid`; null on failure. Throws
// VORTELL_Error when the relay peer refuses with an error value.
VORTELL_Session* VORTELL_Open(std::string uid, std::map<std::string, std::string>& params);
// The device-info text of the open session of `uid`.
bool VORTELL_GetDeviceInfo(std::string uid, std::string unused, std::string& info);
// 0 direct, 1 relayed, -1 not known.
int VORTELL_GetConnectionType(VORTELL_Session* session);
// Serves 127.0.0.1:localPort, carrying each connection to devicePort.
VORTELL_Server* VORTELL_StartServer(VORTELL_Session* session, std::string unused, uint16_t localPort,
                                    uint16_t devicePort);
bool VORTELL_StopServer(VORTELL_Server* server);
bool VORTELL_Close(VORTELL_Session* session);
void VORTELL_SetLogLevel(std::string unused, int mask, VORTELL_LogCallback callback);
