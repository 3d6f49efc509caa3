// The dashboard's task buttons. Whether a task runs follows the event stream, which says so the
// moment a task starts or ends; the polled status stands in only while the stream is down, or when
// the page joined a task whose start it never saw. A running task gets one stop button, which asks
// the server to stop (never to toggle), so a click that comes late can never start anything.
import type { TaskView } from "./events";

export interface RunningView {
  running: boolean;
  // The running task's kind, when known.
  type: string | null;
  dryRun: boolean;
}

export function runningView(task: TaskView, streamConnected: boolean, polledRunning: boolean): RunningView {
  if (streamConnected) {
    if (task.running) return { running: true, type: task.type, dryRun: task.dryRun };
    // Only a stream that has shown no task at all may be behind a task the server runs.
    if (task.type === null && polledRunning) return { running: true, type: null, dryRun: false };
    return { running: false, type: null, dryRun: false };
  }
  return polledRunning ? { running: true, type: task.running ? task.type : null, dryRun: task.running && task.dryRun } : { running: false, type: null, dryRun: false };
}

// The body of a stop request for what the page shows running: a known kind is named, so a stop that
// arrives after another kind of task has started leaves that task alone.
export function stopRequestBody(view: RunningView): { task_type: string } | undefined {
  return view.type === null ? undefined : { task_type: view.type };
}

export interface StopAnswer {
  stopped: { task_type: string; dry_run: boolean } | null;
  running: { task_type: string; dry_run: boolean } | null;
}

// What the page says after a stop request: what was stopped, that nothing ran, or that another task
// runs and was left alone.
export type StopNotice =
  | { kind: "stopped"; taskType: string; dryRun: boolean }
  | { kind: "nothingRunning" }
  | { kind: "otherRunning"; taskType: string; dryRun: boolean };

export function stopNotice(answer: StopAnswer | null | undefined): StopNotice {
  if (answer?.stopped) return { kind: "stopped", taskType: answer.stopped.task_type, dryRun: answer.stopped.dry_run === true };
  if (answer?.running) return { kind: "otherRunning", taskType: answer.running.task_type, dryRun: answer.running.dry_run === true };
  return { kind: "nothingRunning" };
}
