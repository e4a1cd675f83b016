/*
 * Tests the MD5 digest and the signature line that makes a script file count as signed. The
 * signature fixture keeps one body and its matching line, and the tests arrange them in a file in
 * different ways and verify it. The signature rests on a sum over the characters, so changes of
 * order go unnoticed while a changed character that alters the sum does not. Reading ends at the
 * first line of 512 characters, and nothing from there on counts.
 */
#include "scripting/ScriptSignature.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "scripting/Md5.h"
#include "tests/scripting/ScriptTestBed.h"

namespace {

// Two digits per byte keep leading zeros, so 0x0c gives "0c"; the third char of the buffer is for
// the terminator.
std::string Hex(const std::array<uint8_t, 16>& digest) {
  std::string text;
  char buffer[3];
  for (uint8_t b : digest) {
    std::snprintf(buffer, sizeof buffer, "%02x", b);
    text += buffer;
  }
  return text;
}

TEST(Md5Test, DigestsMatchTheReferenceVectors) {
  struct Case {
    std::string message;
    const char* digest;
  } cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  // The 80-character message is longer than MD5's 64-byte block, so it also covers the step from
  // one block to the next.
  for (const Case& c : cases) EXPECT_EQ(Hex(Md5Digest(c.message.data(), c.message.size())), c.digest) << c.message;
}

class ScriptSignatureTest : public ScriptTestBed {
 protected:
  // Writes the contents as they are, without adding a signature, over the same sig.mgs on each
  // call.
  bool Verify(const std::string& contents) { return VerifyScriptSignature(WriteFile("sig.mgs", contents).c_str()); }
  const std::string body = " BEGIN\n COPY $A 1\n END\n";
  // Has to stay below body: members are initialised in the order of their declaration, and this
  // one is computed from it.
  const std::string sig = ScriptSignatureLine(body);
};

TEST_F(ScriptSignatureTest, SignedFilePassesAndEditsThatChangeTheSumFail) {
  EXPECT_TRUE(Verify(body + sig + "\n"));
  EXPECT_TRUE(Verify(sig + "\n" + body)) << "the signature line may stand anywhere";
  EXPECT_TRUE(Verify(body + sig + " trailing words\n")) << "text after the 32 digits is ignored";
  EXPECT_FALSE(Verify(" BEGIN\n COPY $A 2\n END\n" + sig + "\n"));
  EXPECT_FALSE(Verify(body)) << "no signature line";
  EXPECT_FALSE(Verify("")) << "empty file";
  EXPECT_FALSE(VerifyScriptSignature(Path("missing.mgs").c_str()));
}

TEST_F(ScriptSignatureTest, SumIgnoresOrderAndLineEnds) {
  // Line ends are not summed, so the blank may move from before END to behind it and the extra
  // empty line adds nothing.
  EXPECT_TRUE(Verify(" BEGIN\n COPY $A 1\n\nEND \n" + sig)) << "a character moved to another line";
  EXPECT_TRUE(Verify(" BEGIN\n COPY A$ 1\n END\n" + sig + "\n")) << "two characters swapped";
  EXPECT_TRUE(Verify(" BEGIN\r\n COPY $A 1\r\n END\r\n" + sig + "\r\n")) << "CR LF line ends";
}

TEST_F(ScriptSignatureTest, LastSignatureLineCountsAndMalformedOnesFail) {
  // The last signature line decides, so a wrong one does no harm before the right one but fails
  // the file after it.
  EXPECT_TRUE(Verify(";KZHASH00000000000000000000000000000000\n" + body + sig + "\n"));
  EXPECT_FALSE(Verify(body + sig + "\n;KZHASH00000000000000000000000000000000\n"));
  std::string upper = sig;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // A digest without the letters a to f looks the same in upper case, and then there is nothing to
  // test.
  if (upper != sig) {
    EXPECT_FALSE(Verify(body + upper + "\n")) << "upper-case digits";
  }
  // The marker ";KZHASH" takes 7 characters, so substr(7) is the digits alone and a length of 38
  // leaves 31 of them.
  EXPECT_FALSE(Verify(body + ";KZHASH " + sig.substr(7) + "\n")) << "blank after the marker";
  EXPECT_FALSE(Verify(body + sig.substr(0, 38) + "\n")) << "31 digits";
}

TEST_F(ScriptSignatureTest, ALineOf512CharactersEndsTheReading) {
  const std::string long_line(512, 'X');
  EXPECT_FALSE(Verify(body + long_line + "\n" + sig + "\n")) << "the signature after it is never seen";
  // What follows the long line is neither summed nor searched.
  EXPECT_TRUE(Verify(body + sig + "\n" + long_line + "\nGARBAGE\n"));
  const std::string fits(511, 'X');
  EXPECT_TRUE(Verify(fits + "\n" + ScriptSignatureLine(fits + "\n") + "\n"));
}

TEST_F(ScriptSignatureTest, TheLineThatEndsTheReadingIsFoundBeforeSigning) {
  struct Case {
    std::string contents;
    uint32_t line;  // FirstUnreadableSignatureLine
  } cases[] = {
      {body, 0},
      {std::string(511, 'X') + "\n", 0},
      {std::string(511, 'X') + "\r\n", 0},  // the line end is no part of the line
      {body + std::string(512, 'X') + "\n" + body, 4},
      {body + std::string(600, 'X'), 4},  // last line without line end
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FirstUnreadableSignatureLine(c.contents), c.line) << c.contents.size();
    // Starting from 99 shows that the check also stores the 0 of a file it can read to the end.
    uint32_t unread = 99;
    // Called to write the file; its result does not matter, as the next call reads the file again
    // for the line number.
    Verify(c.contents + ScriptSignatureLine(c.contents) + "\n");
    VerifyScriptSignature(Path("sig.mgs").c_str(), &unread);
    EXPECT_EQ(unread, c.line) << "the test stops on the same line";
  }
}

}  // namespace
