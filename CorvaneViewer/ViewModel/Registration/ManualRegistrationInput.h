#pragma once

// The checks the manual registration page makes before anything is sent,
// in the page's order; the first failing one names the message to show.

#include <QString>

namespace Corvane::Viewer {

struct ManualRegistrationInput {
    QString type; // "IPv4", "IPv4+SSL", "IPv6", "IPv6+SSL", "URL", "URL+SSL", "DDNS/P2P", "DDNS/SIP"
    QString id;
    QString password;
    QString address; // start IPv4, IPv6, URL, product ID, MAC address or serial number
    QString endIp;
    QString port;
    bool partnerByMac = true; // "DDNS/SIP": a MAC address, else a serial number
};

// Empty when the input may be registered, else the untranslated message
// ("Please check IP address." ...).
QString CheckManualRegistrationInput(const ManualRegistrationInput& input);

} // namespace Corvane::Viewer
