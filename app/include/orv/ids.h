/* Resource ids of the program and its language module, shared by the resource script and the code. */
#ifndef ORV_IDS_H
#define ORV_IDS_H

/* Strings naming the compression methods a module offers, one for each compression bit. */
#define IDS_COMPRESSION_NONE 9090
#define IDS_COMPRESSION_BIT2 9091 /* no method uses bit 2 */
#define IDS_COMPRESSION_RLE 9092  /* also the name of bits 512, 1024 and 2048, which no method uses */
#define IDS_COMPRESSION_LZW 9093
#define IDS_COMPRESSION_PACKBITS 9094
#define IDS_COMPRESSION_CCITTRLE 9095
#define IDS_COMPRESSION_CCITTG3 9096
#define IDS_COMPRESSION_CCITTG4 9097
#define IDS_COMPRESSION_JPEG 9098

#endif
