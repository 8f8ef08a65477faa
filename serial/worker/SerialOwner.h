#pragma once

#include "serial/worker/SerialNotification.h"

namespace telvix::serial {

class SerialThread;

// The receiver of the worker's notifications: LinkSession for the front ends, or a test.
//
// OnSerialNotification always runs on the owner's thread (the thread of the
// OwnerThreadInvoker given to SerialThread::SetOwner), and the worker waits until it returns,
// so the owner may use the worker's state and the port's Purge freely inside it. Expected
// reactions:
//   WM_PORT_OPENED   if thread.m_bRunning is not 0: thread.PurgePort(); the link is connected.
//   WM_BYTE_RECEIVED take the byte with thread.TakeReceivedByte(), or with a read batch
//                    above 1 all of them with thread.TakeReceivedBytes() (either also clears
//                    m_bBytePending; the worker reads no further byte until it is clear), and
//                    run the reception step on each, in order.
//   WM_PORT_CLOSED   the link has stopped; a new Start may follow.
//   WM_PORT_ERROR    thread.Stop() (close request 1, open request 0); nothing else.
// A handler must never wait for the worker: the worker is waiting for the handler.
class SerialOwner {
  public:
    virtual ~SerialOwner() = default;
    virtual void OnSerialNotification(SerialNotification message) = 0;
};

}  // namespace telvix::serial
