/* libsigtower: drives USB signal towers (up to five lights, buzzers or an external siren).
 *
 * Every function returns a 32-bit integer. Device numbers run from 1 to the number of towers
 * found by SetUsbDevice (at most 20). Unless a function says otherwise, 100 means: no such device,
 * the device is not connected (a write to it failed since the last SetUsbDevice), or a write or
 * read failed. Calls from several threads are serialised by the library: a call waits for the
 * one running. */
#ifndef SIGTOWER_H
#define SIGTOWER_H

#define SIGTOWER_API __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

/* Results */
enum {
    SIGTOWER_NO_REPLY = 0, /* reads: no reply within 100 polls; also success of
                              InitIOStatus, SetBuzzerPosition, GetLibVersion */
    SIGTOWER_OK = 1, /* a send or read succeeded */
    SIGTOWER_BAD_POSITION = 5, /* a position outside 1 to 5 */
    SIGTOWER_SIREN_POSITION = 6, /* "$" at position 4 or 5; siren's sound position above 3 */
    SIGTOWER_SIREN_OVERLAP = 7, /* "$" at 1 to 3 while both next positions hold an element */
    SIGTOWER_NO_SIREN = 8, /* no sound position, or its kind is not "$" */
    SIGTOWER_NO_FREQ_BUZZER = 9, /* the sound element is not "%" */
    SIGTOWER_NO_DEVICE = 100
};

/* Element kinds for InitIOStatus (one per position 1 to 5). */
enum {
    SIGTOWER_KIND_NONE = 0,
    SIGTOWER_KIND_LIGHT = 1, /* 1 or 2: full brightness table */
    SIGTOWER_KIND_LIGHT_REDUCED = 3, /* reduced brightness table */
    SIGTOWER_KIND_BUZZER = 0x21, /* 0x21 to 0x23: sound element, lights dim to 65 % */
    SIGTOWER_KIND_SIREN = 0x24, /* '$': external siren, uses its position and the next two */
    SIGTOWER_KIND_FREQ_BUZZER = 0x25 /* '%': frequency buzzer */
};

/* Clears the device table, finds the towers (vendor 0x04D8, product 0x0032), probes each one's
 * variant, switches it on and returns how many were found. */
SIGTOWER_API int SetUsbDevice(void);
/* Towers the last SetUsbDevice found but left out (a report descriptor that cannot be read or
 * gives no report, a node that cannot be opened): returns how many, and copies the reason of the
 * first into `text` (NUL-terminated, cut to `size` bytes) when `text` is given. */
SIGTOWER_API int UsbSearchProblem(char *text, int size);
/* Closes every tower and empties the table; returns 0. Also run when the library is unloaded. */
SIGTOWER_API int UsbTerminate(void);
/* Sends one output report made of report id 0, `length` bytes of `data` and zero padding.
 * `reserved` is ignored. 1 on success; 100 when the write fails (the tower is then not
 * connected until the next SetUsbDevice); 0 when the data does not fit the tower's report. */
SIGTOWER_API int UsbSendData(int device, const unsigned char *data, int length, int reserved);
/* Reads one input report into `buffer` (the report without its id; `size` must hold the tower's
 * input report length minus one). 1 when a reply was copied, 0 when none came within 100 polls or
 * the buffer is too small, 100 when not connected or the read failed. */
SIGTOWER_API int UsbGetData(int device, unsigned char *buffer, int size);
/* No effect; return 0. */
SIGTOWER_API int UsbKeepAlive(const char *status);
SIGTOWER_API int UsbAbort(const char *status);
/* Copies a hex text file to a raw target (file or device) in 512-byte blocks, at most
 * `maximumPairs` byte pairs when positive. 1 on success; 0 when a file cannot be opened, a
 * block cannot be written, or the source is not hex text (no value, or a line that holds bytes
 * which are not text). */
SIGTOWER_API int UsbCopyHexFile(const char *source, const char *target, int maximumPairs);
/* Switches the elements of the 5-bit `mask` on and all others off. Returns the send result. */
SIGTOWER_API int SetIOStatus(int device, int mask);
/* Switches one position (1 to 5) on or off, the others unchanged. 5 for a bad position. */
SIGTOWER_API int SetSingleIO(int device, int position, int on);
/* Starts the frequency buzzer at the sound position; the parameters go to the tower unchanged
 * (low bytes). 9 when the sound element is not a frequency buzzer. */
SIGTOWER_API int ActiveFreqBuzzer(int device, int parameterA, int parameterB);
/* Stores the element kinds of positions 1 to 5 (low bytes) and the sound position (the last
 * position with a kind from 0x20 to 0x40). 0 on success, 6 or 7 for an invalid siren place. */
SIGTOWER_API int InitIOStatus(int device, int kind1, int kind2, int kind3, int kind4, int kind5);
/* Switches the external siren at the sound position: on when the low byte of `flags` is 1 or more;
 * flag bits 0 to 2 select its three outputs. Sends two reports 300 ms apart; returns the second
 * send result, 6 or 8 when there is no usable siren. */
SIGTOWER_API int ActiveExternalSiren(int device, int flags);
/* Stores the sound position; 0, or 5 when it is not 1 to 5. */
SIGTOWER_API int SetBuzzerPosition(int device, int position);
/* Serial number: a = byte 0, b = byte 1, c = bytes 2 to 4 (big-endian). Returns the read result. */
SIGTOWER_API int GetDeviceSerial(int device, int *a, int *b, int *c);
/* Firmware version bytes as signed values. Returns the read result. */
SIGTOWER_API int GetFirmwareVersion(int device, int *major, int *minor, int *release);
/* 5-bit mask of the tower's inputs that are on. Returns the read result. */
SIGTOWER_API int GetIOStatus(int device, int *mask);
/* Library version 1.0; returns 0. */
SIGTOWER_API int GetLibVersion(int *major, int *minor);
/* State (1 on, 0 off) of one input, position 1 to 5. Returns the read result, 5 for a bad
 * position. */
SIGTOWER_API int GetSingleIO(int device, int position, int *state);

/* Entry point types, for programs that load the library at run time. */
typedef int (*SetUsbDeviceProc)(void);
typedef int (*UsbSearchProblemProc)(char *, int);
typedef int (*UsbTerminateProc)(void);
typedef int (*UsbSendDataProc)(int, const unsigned char *, int, int);
typedef int (*UsbGetDataProc)(int, unsigned char *, int);
typedef int (*UsbCopyHexFileProc)(const char *, const char *, int);
typedef int (*SetIOStatusProc)(int, int);
typedef int (*SetSingleIOProc)(int, int, int);
typedef int (*ActiveFreqBuzzerProc)(int, int, int);
typedef int (*InitIOStatusProc)(int, int, int, int, int, int);
typedef int (*ActiveExternalSirenProc)(int, int);
typedef int (*SetBuzzerPositionProc)(int, int);
typedef int (*GetDeviceSerialProc)(int, int *, int *, int *);
typedef int (*GetFirmwareVersionProc)(int, int *, int *, int *);
typedef int (*GetIOStatusProc)(int, int *);
typedef int (*GetLibVersionProc)(int *, int *);
typedef int (*GetSingleIOProc)(int, int, int *);

#ifdef __cplusplus
}
#endif

#endif
