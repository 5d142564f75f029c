// matrix_probe A.txt [B.txt]: prints the matrix results for operands in the matrix text form,
// for comparison with another numerical library. Each result follows a line with its name;
// matrices one row a line, elements "%.9g". A result that raises prints "error: <message>".
// Files with bare line feeds are read as if each were CR LF.
#include <cstdio>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>

#include "geometry/matrix.h"

namespace {

using Odlumex::Math::Matrix;
using Odlumex::Math::MException;

std::optional<std::string> ReadText(const char* path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream ss;
    ss << in.rdbuf();
    std::string text = ss.str();
    if (text.find("\r\n") == std::string::npos) {
        std::string crlf;
        for (char c : text) {
            if (c == '\n') crlf += '\r';
            crlf += c;
        }
        text = crlf;
    }
    return text;
}

void Print(const Matrix& m) {
    for (int i = 0; i < m.rows; ++i) {
        for (int j = 0; j < m.cols; ++j) std::printf(j ? " %.9g" : "%.9g", double(m(i, j)));
        std::printf("\n");
    }
}

void Section(const char* name, const std::function<void()>& body) {
    std::printf("%s\n", name);
    try {
        body();
    } catch (const MException& e) {
        std::printf("error: %s\n", e.what());
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: matrix_probe A.txt [B.txt]\n");
        return 2;
    }
    std::optional<Matrix> a, b;
    for (int i = 1; i < argc; ++i) {
        const std::optional<std::string> text = ReadText(argv[i]);
        if (!text) {
            std::fprintf(stderr, "cannot read %s\n", argv[i]);
            return 1;
        }
        try {
            (i == 1 ? a : b) = Matrix::Parse(*text);
        } catch (const MException& e) {
            std::fprintf(stderr, "%s: %s\n", argv[i], e.what());
            return 1;
        }
    }
    Matrix& m = *a;
    Section("L", [&] { m.MakeLU(); Print(*m.L); });
    Section("U", [&] { if (!m.U) m.MakeLU(); Print(*m.U); });
    Section("P", [&] { Print(m.GetP()); });
    Section("det", [&] { std::printf("%.9g\n", double(m.Det())); });
    Section("inv", [&] { Print(m.Invert()); });
    if (b) Section("solve", [&] { Print(m.SolveWith(b->GetCol(0))); });
    Section("pow-2", [&] { Print(Matrix::Power(m, -2)); });
    Section("pow3", [&] { Print(Matrix::Power(m, 3)); });
    if (b) {
        Section("mul", [&] { Print(m * *b); });
        Section("direct", [&] { Print(Matrix::StupidMultiply(m, *b)); });
    }
    return 0;
}
