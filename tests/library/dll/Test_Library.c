/* A library as games bring them, for the tests of calls into libraries. Every shape of up to four
   real (r) or string (s) arguments has a function describing its arguments as text (text_<shape>)
   and one folding them into a number (real_<shape>). Built twice, with VL_WHICH 1 and 2. */
#include <stdio.h>
#include <string.h>

/* Default symbol visibility keeps each function exported even when the build hides symbols by
   default. */
#define EXPORT __attribute__((visibility("default")))

typedef const char* S;
typedef double R;

/* Every text_ function writes into this one buffer, so each call overwrites the text the previous
   one returned. */
static char described[1024];

/* Appends "r<value>;" using %g and moves out past what was written, so the next PUT follows on;
   2.5 gives "r2.5;". */
static void put_r(char** out, double v) {
  *out += sprintf(*out, "r%g;", v);
}
static void put_s(char** out, const char* v) {
  *out += sprintf(*out, "s%s;", v);
}
static double fold_r(double v, int place) {
  return v * place;
}
/* A string counts as its byte length times 100 times its place: "ab" in place 2 gives 2 * 100 * 2
   = 400. */
static double fold_s(const char* v, int place) {
  return (double)strlen(v) * 100 * place;
}

/* _Generic chooses put_r or put_s from the argument's static type, double (R) or const char* (S);
   PUT needs a local named out. */
#define PUT(x) _Generic((x), double: put_r, const char*: put_s)(&out, (x))
#define FOLD(x, i) _Generic((x), double: fold_r, const char*: fold_s)((x), (i))

/* The shape with no arguments gives fixed text and -1. */
EXPORT const char* text_(void) {
  return "none";
}
EXPORT double real_(void) {
  return -1;
}

/* Each SHAPE macro defines text_<n>, writing one PUT per argument from the start of described, and
   real_<n>, summing FOLD over places 1 to k; real_rs(3, "ab") gives 3 * 1 + 2 * 100 * 2 = 403, and
   text_rs gives "r3;sab;". */
#define SHAPE1(n, A)                                                                                \
  EXPORT const char* text_##n(A a) {                                                                \
    char* out = described;                                                                          \
    PUT(a);                                                                                         \
    return described;                                                                               \
  }                                                                                                 \
  EXPORT double real_##n(A a) {                                                                     \
    return FOLD(a, 1);                                                                              \
  }
#define SHAPE2(n, A, B)                                                                             \
  EXPORT const char* text_##n(A a, B b) {                                                           \
    char* out = described;                                                                          \
    PUT(a);                                                                                         \
    PUT(b);                                                                                         \
    return described;                                                                               \
  }                                                                                                 \
  EXPORT double real_##n(A a, B b) {                                                                \
    return FOLD(a, 1) + FOLD(b, 2);                                                                 \
  }
#define SHAPE3(n, A, B, C)                                                                          \
  EXPORT const char* text_##n(A a, B b, C c) {                                                      \
    char* out = described;                                                                          \
    PUT(a);                                                                                         \
    PUT(b);                                                                                         \
    PUT(c);                                                                                         \
    return described;                                                                               \
  }                                                                                                 \
  EXPORT double real_##n(A a, B b, C c) {                                                           \
    return FOLD(a, 1) + FOLD(b, 2) + FOLD(c, 3);                                                    \
  }
#define SHAPE4(n, A, B, C, D)                                                                       \
  EXPORT const char* text_##n(A a, B b, C c, D d) {                                                 \
    char* out = described;                                                                          \
    PUT(a);                                                                                         \
    PUT(b);                                                                                         \
    PUT(c);                                                                                         \
    PUT(d);                                                                                         \
    return described;                                                                               \
  }                                                                                                 \
  EXPORT double real_##n(A a, B b, C c, D d) {                                                      \
    return FOLD(a, 1) + FOLD(b, 2) + FOLD(c, 3) + FOLD(d, 4);                                       \
  }

/* All 2 + 4 + 8 + 16 = 30 shapes of one to four arguments. */
SHAPE1(r, R)
SHAPE1(s, S)
SHAPE2(rr, R, R)
SHAPE2(rs, R, S)
SHAPE2(sr, S, R)
SHAPE2(ss, S, S)
SHAPE3(rrr, R, R, R)
SHAPE3(rrs, R, R, S)
SHAPE3(rsr, R, S, R)
SHAPE3(rss, R, S, S)
SHAPE3(srr, S, R, R)
SHAPE3(srs, S, R, S)
SHAPE3(ssr, S, S, R)
SHAPE3(sss, S, S, S)
SHAPE4(rrrr, R, R, R, R)
SHAPE4(rrrs, R, R, R, S)
SHAPE4(rrsr, R, R, S, R)
SHAPE4(rrss, R, R, S, S)
SHAPE4(rsrr, R, S, R, R)
SHAPE4(rsrs, R, S, R, S)
SHAPE4(rssr, R, S, S, R)
SHAPE4(rsss, R, S, S, S)
SHAPE4(srrr, S, R, R, R)
SHAPE4(srrs, S, R, R, S)
SHAPE4(srsr, S, R, S, R)
SHAPE4(srss, S, R, S, S)
SHAPE4(ssrr, S, S, R, R)
SHAPE4(ssrs, S, S, R, S)
SHAPE4(sssr, S, S, S, R)
SHAPE4(ssss, S, S, S, S)

/* Sixteen reals, each weighted by its place, so that an argument out of place shows. */
EXPORT double weighted16(R a1, R a2, R a3, R a4, R a5, R a6, R a7, R a8, R a9, R a10, R a11, R a12, R a13,
                         R a14, R a15, R a16) {
  const double a[16] = {a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16};
  double total = 0;
  /* Each argument counts by its place from 1 to 16, so sixteen ones give 136. */
  for (int i = 0; i < 16; ++i) total += a[i] * (i + 1);
  return total;
}
EXPORT double weighted5(R a1, R a2, R a3, R a4, R a5) {
  return a1 + 2 * a2 + 3 * a3 + 4 * a4 + 5 * a5;
}
EXPORT double weighted8(R a1, R a2, R a3, R a4, R a5, R a6, R a7, R a8) {
  return a1 + 2 * a2 + 3 * a3 + 4 * a4 + 5 * a5 + 6 * a6 + 7 * a7 + 8 * a8;
}

/* The text c repeated n times, in one buffer that every call reuses, as libraries do. */
static char repeated[100001];
EXPORT const char* repeat(S c, R n) {
  /* The length is capped at 100000, so the terminator at repeated[length] stays within the 100001
     bytes; only the first character of c is used, and a fractional n is cut down, so 2.7 repeats
     twice. */
  const size_t length = n < sizeof repeated ? (size_t)n : sizeof repeated - 1;
  memset(repeated, c[0], length);
  repeated[length] = 0;
  return repeated;
}
EXPORT const char* nothing(void) {
  return NULL;
}
EXPORT double bytes(S text) {
  return (double)strlen(text);
}
EXPORT double which(void) {
  /* Gives the VL_WHICH that the build defines, so a caller can tell which of the two builds it has
     loaded. */
  return VL_WHICH;
}
EXPORT double add(R a, R b) {
  return a + b;
}

/* Package entry points: init and final leave a trace the game and the test can see. */
static double started = 0;
EXPORT double lib_init(void) {
  /* Until lib_init runs, lib_started gives 0; after it, 100. */
  started = 100;
  return 0;
}
EXPORT double lib_started(void) {
  return started;
}
EXPORT double lib_final(void) {
  /* Writes final.txt in the current working directory; if the file cannot be opened nothing is
     written, and 0 is still returned. */
  FILE* f = fopen("final.txt", "w");
  if (f) {
    fputs("final ran", f);
    fclose(f);
  }
  return 0;
}

EXPORT double crash(void) {
  /* The volatile read through a null pointer cannot be optimised away, so calling crash faults the
     process. */
  volatile int* nowhere = NULL;
  return *nowhere;
}
