/*
 * byte_order.h --
 *
 *	Numbers to and from fixed big-endian byte forms, whatever the host's
 *	order, plus the host test.  Each encoder writes, and each decoder
 *	reads, exactly the bytes its buffer's declared size gives; the
 *	buffer must hold them and must not be null.
 *
 *	The short float forms keep the top 24 or 16 bits of the IEEE single
 *	pattern (sign, biased exponent, top mantissa bits; the rest
 *	truncated).  Values below 2^-127 in magnitude encode as zero; the
 *	decoders read exponent 0 with the implicit leading 1, and exponent
 *	255 as infinity.
 */

#ifndef RUVEX_BYTE_ORDER_H
#define RUVEX_BYTE_ORDER_H

#ifdef __cplusplus
extern "C" {
#endif

/* What this header declares is exported; the build hides the rest. */
#pragma GCC visibility push(default)

#ifndef RUVEX_SIZED_TYPES
#define RUVEX_SIZED_TYPES
typedef signed char Int8;
typedef unsigned char UInt8;
typedef short Int16;
typedef unsigned short UInt16;
typedef int Int32;
typedef unsigned int UInt32;
typedef float Float32;
typedef double Float64;
#endif

/* 1 when the host stores multi-byte integers little-endian, else 0. */
int ruvexIsIntel(void);

void ruvexInt8ToByte(Int8 x, Int8 buf[1]);
void ruvexUInt8ToByte(UInt8 x, Int8 buf[1]);
void ruvexInt16ToByte(Int16 x, Int8 buf[2]);
void ruvexUInt16ToByte(UInt16 x, Int8 buf[2]);
void ruvexInt32ToByte(Int32 x, Int8 buf[4]);
void ruvexUInt32ToByte(UInt32 x, Int8 buf[4]);
void ruvexFloat32ToByte(Float32 x, Int8 buf[4]);
void ruvexFloat32To3Byte(Float32 x, Int8 buf[3]);
void ruvexFloat32To2Byte(Float32 x, Int8 buf[2]);
void ruvexFloat64ToByte(Float64 x, Int8 buf[8]);

Int8 ruvexByteToInt8(const Int8 buf[1]);
UInt8 ruvexByteToUInt8(const Int8 buf[1]);
Int16 ruvexByteToInt16(const Int8 buf[2]);
UInt16 ruvexByteToUInt16(const Int8 buf[2]);
Int32 ruvexByteToInt32(const Int8 buf[4]);
UInt32 ruvexByteToUInt32(const Int8 buf[4]);
Float32 ruvexByteToFloat32(const Int8 buf[4]);
Float32 ruvex3ByteToFloat32(const Int8 buf[3]);
Float32 ruvex2ByteToFloat32(const Int8 buf[2]);
Float64 ruvexByteToFloat64(const Int8 buf[8]);

#pragma GCC visibility pop

#ifdef __cplusplus
}
#endif

#endif /* RUVEX_BYTE_ORDER_H */
