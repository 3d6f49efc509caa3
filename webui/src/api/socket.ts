// A WebSocket to Gemsight on the page's own host that reconnects after it drops, waiting a little
// longer after each failed attempt (up to a few seconds).
import { ref, type Ref } from "vue";

export function socketUrl(path: string, where: Pick<Location, "protocol" | "host"> = location): string {
  return `${where.protocol === "https:" ? "wss" : "ws"}://${where.host}${path}`;
}

export class ReconnectingSocket {
  readonly connected: Ref<boolean> = ref(false);
  private socket: WebSocket | null = null;
  private retryMs = 250;
  private timer: ReturnType<typeof setTimeout> | null = null;
  private closed = false;
  private readonly path: string;
  private readonly onText: (text: string) => void;
  private readonly onOpen?: () => void;

  constructor(path: string, onText: (text: string) => void, onOpen?: () => void) {
    this.path = path;
    this.onText = onText;
    this.onOpen = onOpen;
  }

  start(): void {
    this.closed = false;
    if (!this.socket) this.connect();
  }

  stop(): void {
    this.closed = true;
    if (this.timer) clearTimeout(this.timer);
    this.timer = null;
    this.socket?.close();
    this.socket = null;
    this.connected.value = false;
  }

  private connect(): void {
    const socket = new WebSocket(socketUrl(this.path));
    this.socket = socket;
    socket.onopen = () => {
      this.retryMs = 250;
      this.connected.value = true;
      this.onOpen?.();
    };
    socket.onmessage = (message: MessageEvent) => {
      if (typeof message.data === "string") this.onText(message.data);
    };
    socket.onclose = () => {
      this.connected.value = false;
      this.socket = null;
      if (this.closed) return;
      this.timer = setTimeout(() => this.connect(), this.retryMs);
      this.retryMs = Math.min(this.retryMs * 2, 4000);
    };
  }
}
