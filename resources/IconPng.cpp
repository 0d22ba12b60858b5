// A minimal PNG writer for icon resources: IHDR, PLTE, tRNS, one IDAT of stored deflate
// blocks, IEND.
#include "resources/IconPng.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace {

// The sum runs from `from` to the end of the string, so PutChunk can leave out what stands before
// the chunk's type.
std::uint32_t Crc32(const std::string& bytes, std::size_t from) {
  static const auto Table = [] {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      table[n] = c;
    }
    return table;
  }();
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = from; i < bytes.size(); ++i)
    crc = Table[(crc ^ static_cast<std::uint8_t>(bytes[i])) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

std::uint32_t Adler32(const std::string& bytes) {
  std::uint32_t a = 1, b = 0;
  for (unsigned char c : bytes) {
    // Reducing both sums at each byte keeps them below 65521, so each fits its 16-bit half of the
    // result.
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  return (b << 16) | a;
}

void PutBigEndian(std::string& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xFF);
}

void PutChunk(std::string& png, const char* type, const std::string& data) {
  PutBigEndian(png, static_cast<std::uint32_t>(data.size()));
  // Taken after the length is written: a PNG chunk's CRC covers type and data, but not the length.
  std::size_t start = png.size();
  png += type;
  png += data;
  PutBigEndian(png, Crc32(png, start));
}

// A zlib stream holding `raw` in stored blocks of at most 65535 bytes.
std::string StoredZlib(const std::string& raw) {
  std::string out = "\x78\x01";
  std::size_t pos = 0;
  // The body runs once even for empty input, because the stream needs a block marked as last.
  do {
    std::size_t len = std::min<std::size_t>(raw.size() - pos, 65535);
    bool last = pos + len == raw.size();
    out += static_cast<char>(last ? 1 : 0);
    out += static_cast<char>(len & 0xFF);
    out += static_cast<char>(len >> 8);
    // A stored block repeats its length as a ones' complement. The icon's 544 bytes (32 rows of 1
    // + 16) give 20 02, then DF FD.
    out += static_cast<char>(~len & 0xFF);
    out += static_cast<char>((~len >> 8) & 0xFF);
    out.append(raw, pos, len);
    pos += len;
  } while (pos < raw.size());
  PutBigEndian(out, Adler32(raw));
  return out;
}

}  // namespace

std::string IconPngBytes(const TIconResource& icon) {
  constexpr int Size = TIconResource::Size;
  std::string png = "\x89PNG\r\n\x1a\n";

  std::string header;
  PutBigEndian(header, Size);
  PutBigEndian(header, Size);
  // The explicit count keeps the zero bytes, at which a plain literal would end.
  header += std::string("\x04\x03\x00\x00\x00", 5);  // 4 bits, palette, deflate, no filter, no interlace
  PutChunk(png, "IHDR", header);

  std::string palette, alpha;
  for (COLORREF colour : icon.Palette) {
    // COLORREF holds red in its lowest byte and PNG wants red first, so 0x000080 becomes 80 00 00.
    palette += static_cast<char>(colour & 0xFF);
    palette += static_cast<char>((colour >> 8) & 0xFF);
    palette += static_cast<char>((colour >> 16) & 0xFF);
    alpha += '\xFF';
  }
  PutChunk(png, "PLTE", palette);
  // An index outside 0 to 15 leaves out tRNS, making the image opaque. The chunk must stand
  // between PLTE and IDAT.
  if (icon.TransparentIndex >= 0 && icon.TransparentIndex < 16) {
    alpha[icon.TransparentIndex] = '\0';
    PutChunk(png, "tRNS", alpha);
  }

  std::string raw;
  for (int y = 0; y < Size; ++y) {
    raw += '\0';  // filter type None
    for (int x = 0; x < Size; x += 2) {
      const std::uint8_t* p = icon.Pixels + y * Size + x;
      // The left pixel takes the high four bits: two pixels of index 6 give 0x66.
      raw += static_cast<char>(((p[0] & 0x0F) << 4) | (p[1] & 0x0F));
    }
  }
  PutChunk(png, "IDAT", StoredZlib(raw));
  PutChunk(png, "IEND", "");
  return png;
}
