#pragma once

// Certificates made at test time with the openssl command: a private test
// CA and server certificates it signed. Header-only so that the e-mail and
// the directory tests of other executables can use it too.

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace CorvaneTest {

struct TestCertificates
{
    std::string caFile;   // PEM of the test CA (the trust setting)
    std::string certFile; // server certificate signed by the CA
    std::string keyFile;  // its key

    // Makes a CA in `dir` and a server certificate for `subjectAltName`
    // (openssl syntax, e.g. "IP:127.0.0.1,DNS:localhost"), files named with
    // `prefix` so that one folder can hold several.
    static TestCertificates Make(const std::string& dir, const std::string& subjectAltName,
                                 const std::string& prefix = "test")
    {
        TestCertificates c;
        c.caFile = dir + "/" + prefix + "-ca.pem";
        c.certFile = dir + "/" + prefix + "-server.pem";
        c.keyFile = dir + "/" + prefix + "-server.key";
        const std::string caKey = dir + "/" + prefix + "-ca.key";
        const std::string csr = dir + "/" + prefix + "-server.csr";
        const std::string ext = dir + "/" + prefix + "-ext.cnf";
        WriteFile(ext, "subjectAltName=" + subjectAltName
                           + "\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n");
        const std::string ec = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes ";
        const std::string commands[] = {
            "openssl req -x509" + ec + "-keyout " + caKey + " -out " + c.caFile
                + " -days 2 -subj '/CN=Corvane Test CA' -addext basicConstraints=critical,CA:TRUE"
                  " -addext keyUsage=critical,keyCertSign,cRLSign",
            "openssl req" + ec + "-keyout " + c.keyFile + " -out " + csr + " -subj '/CN=test server'",
            "openssl x509 -req -in " + csr + " -CA " + c.caFile + " -CAkey " + caKey
                + " -CAcreateserial -days 2 -out " + c.certFile + " -extfile " + ext,
            "chmod 644 " + c.keyFile,
        };
        for (const std::string& command : commands) {
            std::string output;
            EXPECT_EQ(RunCommand(command, &output, true), 0) << command << "\n" << output;
        }
        return c;
    }
};

} // namespace CorvaneTest
